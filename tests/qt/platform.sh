#!/usr/bin/env bash
# Starts the built program as a user does, once for each QT_QPA_PLATFORM below, with and without
# an X display (a real X server), and checks what the user gets: the window on X11, the window
# on the platform asked for, or exit status 1 with one sentence on standard error, never a
# signal. Usage: platform.sh RUN_DIR CLOSE_WINDOW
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
    # The program goes with its guard: left running, it would hold the test's output open.
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -KILL -- "-$pid"; fi
    rm -rf "$scratch"
}
trap cleanup EXIT
cp -a "$run_dir/." "$scratch/run"
# A desktop without Wayland: its runtime folder holds no Wayland socket.
mkdir -m 700 "$scratch/runtime"
display=$DISPLAY
# A session bus that is not there, as on a desktop whose bus has gone. With no address at all,
# the D-Bus library forks to launch one, and under ASan that child can hang before it runs
# anything, leaving the program waiting for its answer before it shows its window.
no_bus=unix:path=$scratch/no-session-bus
# Far above a start on 2 busy cores; only a hang reaches it.
guard=120

# Where each thread of the program's process group waits, and the X server's windows: what a
# failure's account needs to tell a hang from a slow start.
state_of_program() {
    local task
    for task in /proc/[0-9]*/task/[0-9]*; do
        awk -v group="$pid" -v task="$task" '{ sub(/.*\) /, ""); if ($3 == group) print task, $1 }' \
            "$task/stat" 2>/dev/null | while read -r at state; do
            echo "$at $state $(cat "$at/wchan" 2>/dev/null)"
        done || true
    done
    xwininfo -root -tree 2>&1 | head -n 40 || true
}
fail() {
    echo "$case: $*"
    echo "--- its standard error:"
    cat "$scratch/err.log"
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        echo "--- its threads (state, wait) and the X server's windows:"
        state_of_program
    fi
    exit 1
}


# Waits until the test command succeeds while the program runs; fails where it ends first.
wait_for() {
    local what=$1
    shift
    while ! "$@"; do
        kill -0 "$pid" 2>/dev/null || fail "ended before $what"
        [ "$SECONDS" -lt "$deadline" ] || fail "no $what within ${guard}s"
        sleep 0.05
    done
}

# Qt tells which platform it started where its plugin loading is logged (offscreen rows).
started_offscreen() {
    grep -q 'Successfully loaded Qt platform plugin "offscreen"' "$scratch/err.log"
}
on_x11() { [ -n "$(tamarvell_window)" ]; }

refused() {
    echo "Tamarvell cannot open its window: QT_QPA_PLATFORM is set to \"$1\", a platform that" \
        "cannot start on this desktop; unset QT_QPA_PLATFORM, or set it to one this desktop has" \
        "(xcb for X11, wayland for Wayland)."
}
no_display="Tamarvell cannot open its window: neither an X11 nor a Wayland display answered;\
 start Tamarvell from your desktop's menu, or from a terminal inside your desktop."
fell_back() {
    echo "Tamarvell: QT_QPA_PLATFORM is set to \"$1\", a platform that cannot start on this" \
        "desktop; the window opens on X11 instead."
}

# QT_QPA_PLATFORM (- for unset) | X display given | what the user gets
cases=(
    "wayland|yes|x11 fell back"
    "nosuch|yes|x11 fell back"
    "wayland|no|refused"
    "nosuch|no|refused"
    "xcb|no|refused"
    "-|no|no display"
    # Where nothing changes.
    "-|yes|x11"
    "xcb|yes|x11"
    "wayland;xcb|yes|x11"
    "offscreen|yes|offscreen"
    "offscreen|no|offscreen"
)

for row in "${cases[@]}"; do
    IFS='|' read -r platform with_display expected <<<"$row"
    case="QT_QPA_PLATFORM=$platform, display $with_display"
    # env takes what it removes before what it sets.
    unset_=(-u WAYLAND_DISPLAY -u XDG_SESSION_TYPE -u QT_QPA_PLATFORMTHEME)
    set_=("XDG_RUNTIME_DIR=$scratch/runtime" "DBUS_SESSION_BUS_ADDRESS=$no_bus")
    if [ "$platform" = - ]; then unset_+=(-u QT_QPA_PLATFORM); else
        set_+=("QT_QPA_PLATFORM=$platform"); fi
    if [ "$with_display" = yes ]; then set_+=("DISPLAY=$display"); else unset_+=(-u DISPLAY); fi
    if [ "$expected" = offscreen ]; then set_+=("QT_LOGGING_RULES=qt.qpa.plugin.debug=true"); fi

    deadline=$((SECONDS + guard))
    no_tamarvell_window_within "$guard" || fail "the case before's window stays on the X server"
    # The guard kills a hang; timeout passes on the program's status, or its signal.
    # In a process group of its own, which the cleanup ends whole.
    (cd "$scratch/run" &&
        exec setsid timeout -s KILL "$guard" env "${unset_[@]}" "${set_[@]}" ./Tamarvell) \
        2>"$scratch/err.log" &
    pid=$!
    deadline=$((SECONDS + guard))
    case $expected in
    refused | "no display")
        status=0
        wait "$pid" || status=$?
        pid=
        [ "$status" -eq 1 ] || fail "ended with status $status, not 1 (above 128: signal $((status - 128)))"
        if [ "$expected" = refused ]; then sentence=$(refused "$platform"); else
            sentence=$no_display; fi
        [ "$(cat "$scratch/err.log")" = "$sentence" ] || fail "standard error is not the sentence"
        ;;
    x11*)
        wait_for "a window on X11" on_x11
        if [ "$expected" = "x11 fell back" ]; then
            grep -qxF "$(fell_back "$platform")" "$scratch/err.log" || fail "no word of X11"
        elif grep -q "^Tamarvell" "$scratch/err.log"; then
            fail "a word of Tamarvell's where the platform was not changed"
        fi
        "$close_window" Tamarvell
        status=0
        wait "$pid" || status=$?
        pid=
        [ "$status" -eq 0 ] || fail "ended with status $status after its window was closed"
        ;;
    offscreen)
        # Qt goes no further down the list once a platform has started: no window on X11.
        wait_for "start offscreen" started_offscreen
        # Stopped once it has, and judged by all it said.
        kill -TERM "$pid"
        status=0
        wait "$pid" 2>/dev/null || status=$?
        pid=
        [ "$status" -eq 143 ] || fail "ended with status $status before it was stopped"
        grep -q "^Tamarvell" "$scratch/err.log" && fail "a word of Tamarvell's on offscreen"
        [ -z "$(tamarvell_window)" ] || fail "a window on X11 where offscreen was asked for"
        ;;
    esac
    echo "$case: $expected"
done
