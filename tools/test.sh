#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the Linux build, the same under
# ASan and UBSan, and the Windows build under Wine. Usage: bash tools/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

# Wine keeps its prefix in this run's temporary folder, never in the user's home.
scratch=$(mktemp -d)
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$scratch"' EXIT
export WINEPREFIX="$scratch/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export QT_QPA_PLATFORM=offscreen

for preset in debug asan win32; do
    echo "== $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    # One X server for the run: real windows (Qt on xcb, Wine) need a display.
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset "$preset"
done
