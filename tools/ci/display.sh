# One X server open to every local user, so that an unprivileged player, or one in a chroot
# through the server's abstract socket, can show a window. Sourced; the caller defines
# $scratch, the array pids (killed at its exit) and fail. Never reset, which would drop a client
# that connects just as the last one leaves.
start_display() {
    Xvfb -displayfd 3 -ac -nolisten tcp -noreset -screen 0 1280x1024x24 3>"$scratch/display" 2>/dev/null &
    pids+=($!)
    for _ in $(seq 1 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
    [ -s "$scratch/display" ] || fail "Xvfb did not start"
    export DISPLAY=:$(cat "$scratch/display")
    unset XAUTHORITY
}
