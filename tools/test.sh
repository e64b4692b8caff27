#!/usr/bin/env bash
# As root: installs what is missing, checks the format, builds and runs every test (the Linux
# build, the same under ASan and UBSan, the Windows build under Wine), runs clang-tidy, Valgrind
# and the fuzzers, then builds the three packages and tries each as a player would.
# Usage: bash tools/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -ne 0 ]; then
    cat >&2 <<'END'
The test command needs root: it installs the Debian packages it needs, installs and purges the
tamarvell package to try it as a player would, mounts a small tmpfs, and drops to an
unprivileged user in its tests. Run it as root, in this folder:
    sudo bash tools/test.sh        (or: su -c 'bash tools/test.sh')
What it makes here (build/, dist/) is given back to this folder's owner.
END
    exit 1
fi
if dpkg-query -W -f='${Status}' tamarvell 2>/dev/null | grep -q installed; then
    cat >&2 <<'END'
The tamarvell package is installed: the test command installs and purges it, so remove it
first with apt-get purge tamarvell (the players' folders in their homes are kept).
END
    exit 1
fi
# Run as root in a user's source folder (sudo, su -c), the folders it makes go back to that user.
owner=$(stat -c %u:%g .)
give_back() {
    if [ "$owner" != 0:0 ]; then
        for made in build dist; do
            if [ -e "$made" ]; then chown -R "$owner" "$made"; fi
        done
    fi
}
trap give_back EXIT

bash tools/install-deps.sh test

echo "== format"
find installer ui tests bench data fuzz packaging \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format-19 --dry-run --Werror
# The CMake files, by .cmake-format.py; cmake-format -i FILE... formats them.
find . \( -path ./build -o -path ./dist -o -path ./.git \) -prune -o \
    \( -name CMakeLists.txt -o -name '*.cmake' \) -print0 | xargs -0 cmake-format --check

# Wine keeps its prefix in this run's temporary folder, never in the user's home.
scratch=$(mktemp -d)
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$scratch"; give_back' EXIT
# The shared prefix stays 32-bit now that wine64 is installed too (finder.sh makes a 64-bit one).
export WINEPREFIX="$scratch/wine" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export QT_QPA_PLATFORM=offscreen
# No session bus, and one that answers at once: with no address at all, each start of Qt or
# GTK forks to launch one, and under ASan that child can hang before it runs anything.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-session-bus"

# The Wine prefix, made before the win32 build runs its data generator under Wine. Without a
# window manager Wine would wait 2 s for every window it destroys; unmanaged windows do not.
prepare_wine() {
    wineboot -i >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    wineserver -w
}

for preset in debug asan win32; do
    echo "== $preset"
    # The benchmarks are built in the Linux debug and the Windows build (see the README).
    bench=OFF
    if [ "$preset" != asan ]; then bench=ON; fi
    cmake --preset "$preset" -DTAMARVELL_BENCH=$bench >/dev/null
    if [ "$preset" = win32 ]; then prepare_wine; fi
    cmake --build --preset "$preset"
    if [ "$preset" = win32 ]; then
        # The build's Wine ran without a display. The tests share one Wine server whose
        # services are up before CTest reads test lists from pipes they would inherit.
        wineserver -k >/dev/null 2>&1 || true
        wineserver -w
        xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
            sh -c 'wineserver -p && wineboot >/dev/null 2>&1 && ctest --preset win32'
        continue
    fi
    # One X server for the run: real windows (Qt on xcb, Wine) need a display. Never reset:
    # an X server resetting as its last client leaves drops the next one that connects.
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --preset "$preset"
done
echo "== tidy"
bash tools/ci/tidy.sh
bash tools/ci/valgrind.sh
bash tools/ci/fuzz.sh
# The packages, each tried as a player would.
bash tools/release.sh
for package in zip deb tarball; do bash "tools/ci/package-$package.sh"; done
# The Linux folder's trials make fresh Debian roots from the mirror. A run without the network
# (CI's Debian 13 root, TAMARVELL_OFFLINE=1) leaves them to the run on the machine that builds
# the folder that ships.
if [ -z "${TAMARVELL_OFFLINE:-}" ]; then
    bash tools/ci/portable.sh
else
    echo "== the Linux folder's trials: left to the run with the network (TAMARVELL_OFFLINE)"
fi
