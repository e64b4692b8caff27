#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the Linux build, the same under
# ASan and UBSan, and the Windows build under Wine. Usage: bash tools/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh test

echo "== format"
find installer ui tests bench data fuzz packaging \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format --dry-run --Werror

# Wine keeps its prefix in this run's temporary folder, never in the user's home.
scratch=$(mktemp -d)
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$scratch"' EXIT
export WINEPREFIX="$scratch/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export QT_QPA_PLATFORM=offscreen

# The Wine prefix, made before the win32 build runs its data generator under Wine. Without a
# window manager Wine would wait 2 s for every window it destroys; unmanaged windows do not.
prepare_wine() {
    wineboot -i >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    wineserver -w
}

for preset in debug asan win32; do
    echo "== $preset"
    cmake --preset "$preset" >/dev/null
    if [ "$preset" = win32 ]; then prepare_wine; fi
    cmake --build --preset "$preset"
    if [ "$preset" = win32 ]; then
        # The build's Wine ran without a display. The tests share one Wine server whose
        # services are up before CTest reads test lists from pipes they would inherit.
        wineserver -k >/dev/null 2>&1 || true
        wineserver -w
        xvfb-run -a -s "-screen 0 1280x1024x24" \
            sh -c 'wineserver -p && wineboot >/dev/null 2>&1 && ctest --preset win32'
        continue
    fi
    # One X server for the run: real windows (Qt on xcb, Wine) need a display.
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset "$preset"
done
bash tools/ci/valgrind.sh
bash tools/ci/fuzz.sh
bash tools/ci/packages.sh
bash tools/ci/portable.sh
