#!/usr/bin/env bash
# Builds both programs and takes a picture of each real window on the demo data, for the
# README: the Qt window (build/debug) and the Win32 window under Wine (build/win32), each on an
# X server of this script's own. Writes resources/screenshots/linux.png and windows.png.
# Needs the test command's packages (Xvfb, Wine, ImageMagick, x11-utils).
# Usage: bash tools/screenshots.sh
set -euo pipefail
cd "$(dirname "$0")/.."
out=$PWD/resources/screenshots

scratch=$(mktemp -d)
xvfb_pid=
program_pid=
cleanup() {
    if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; fi
    if [ "${WINEPREFIX:-}" = "$scratch/wine" ]; then wineserver -k 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "screenshots: $*" >&2; exit 1; }

# A Wine prefix of this script's own, for the cross build's demo data and the Win32 window.
export WINEPREFIX=$scratch/wine WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cmake --preset debug >/dev/null
cmake --build --preset debug --target Tamarvell demo_data demo_game
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target Tamarvell demo_data

# An X server that never resets, so that a client leaving does not drop the next one; it names
# its free display on fd 3 once it takes clients.
exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 1 1200); do
    [ -s "$scratch/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"
    sleep 0.05
done
[ -s "$scratch/display" ] || fail "Xvfb named no display"
DISPLAY=:$(head -n 1 "$scratch/display")
export DISPLAY

# Waits for the shown top-level window captioned Tamarvell, then for its picture to be drawn
# (two pictures in a row alike), and writes that picture. The guard is far above a start on 2
# busy cores, Wine's first included.
shoot() {
    local log=$1 png=$2 window=""
    for _ in $(seq 1 3000); do
        kill -0 "$program_pid" 2>/dev/null || fail "the program ended before its window: $(cat "$log")"
        # A window that goes while xwininfo walks the tree fails that walk: the next one is whole.
        window=$(xwininfo -root -tree 2>/dev/null |
            awk '/"Tamarvell": \(/ { print $1 }' | while read -r id; do
                xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable" && echo "$id"
            done | head -n 1) || true
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || fail "no window captioned Tamarvell appeared: $(cat "$log")"
    import -silent -window "$window" "$scratch/a.png"
    for _ in $(seq 1 600); do
        sleep 0.1
        import -silent -window "$window" "$scratch/b.png"
        if [ "$(compare -metric AE "$scratch/a.png" "$scratch/b.png" null: 2>&1 || true)" = 0 ] &&
            [ "$(identify -format '%k' "$scratch/b.png")" -gt 16 ]; then
            mkdir -p "$out"
            convert "$scratch/b.png" -strip "$png"
            echo "screenshots: $png ($(identify -format '%wx%h' "$png"))"
            return
        fi
        mv "$scratch/b.png" "$scratch/a.png"
    done
    fail "the window's picture never settled"
}

stop_program() {
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    program_pid=
}

# The Qt window, started as the run command starts it, in a copy of its run folder.
cp -a build/debug/run "$scratch/linux"
(cd "$scratch/linux" && exec env QT_QPA_PLATFORM=xcb ./Tamarvell) >"$scratch/linux.log" 2>&1 &
program_pid=$!
shoot "$scratch/linux.log" "$out/linux.png"
stop_program

# The Win32 window; unmanaged, Wine draws the window's frame itself.
wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
cp -a build/win32/run "$scratch/windows"
(cd "$scratch/windows" && exec wine Tamarvell.exe) >"$scratch/windows.log" 2>&1 &
program_pid=$!
shoot "$scratch/windows.log" "$out/windows.png"
stop_program
