#!/usr/bin/env bash
# Starts the built program the way a user does, in a copy of its run folder on a real X server,
# waits for its window, checks it, closes it as the window's close button does, and expects a
# clean exit. Usage: smoke.sh RUN_DIR CLOSE_WINDOW [COMMAND...], the program started through
# COMMAND where one is given (taskset -c 0: on one processor).
set -euo pipefail
. "$(dirname "$0")/x11.sh"
run_dir=$1 close_window=$2

# Without a display, bring one up for this test only.
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash "$0" "$@"
fi

scratch=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid"; fi
    rm -rf "$scratch"
}
trap cleanup EXIT
cp -a "$run_dir/." "$scratch/"
cd "$scratch"

if ! no_tamarvell_window_within 60; then
    echo "an earlier Tamarvell's window stays on the X server"; exit 1
fi

# A session bus that is not there: with no address at all, the D-Bus library forks to launch
# one, and under ASan that child can hang before it runs anything.
DBUS_SESSION_BUS_ADDRESS=unix:path=$scratch/no-session-bus QT_QPA_PLATFORM=xcb "${@:3}" \
    ./Tamarvell >"$scratch/out.log" 2>&1 &
pid=$!

# The window is up once a shown top-level window carries the caption.
window=
for _ in $(seq 1 200); do
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "Tamarvell ended before its window appeared:"; cat "$scratch/out.log"; exit 1
    fi
    window=$(tamarvell_window)
    [ -n "$window" ] && break
    sleep 0.05
done
if [ -z "$window" ]; then echo "no window named Tamarvell appeared"; exit 1; fi

# Fixed size: the size hints hold the same minimum and maximum.
hints=$(xprop -id "$window" WM_NORMAL_HINTS)
minimum=$(sed -n 's/.*minimum size: \([0-9]* by [0-9]*\).*/\1/p' <<<"$hints")
maximum=$(sed -n 's/.*maximum size: \([0-9]* by [0-9]*\).*/\1/p' <<<"$hints")
if [ -z "$minimum" ] || [ "$minimum" != "$maximum" ]; then
    echo "the window can be resized: $hints"; exit 1
fi

"$close_window" Tamarvell
status=0
wait "$pid" || status=$?
pid=
if [ "$status" -ne 0 ]; then
    echo "Tamarvell ended with status $status:"; cat "$scratch/out.log"; exit 1
fi
echo "Tamarvell showed its window ($minimum) and ended cleanly"
