# What the tests that start the program on a real X server look for there; sourced.

# The shown top-level window that carries Tamarvell's caption, or nothing.
tamarvell_window() {
    local window
    # A window that goes while xwininfo walks the tree fails that walk: the next one is whole.
    window=$(xwininfo -root -tree 2>/dev/null | awk '/"Tamarvell": \("Tamarvell"/ { print $1; exit }') ||
        true
    if [ -n "$window" ] && xwininfo -id "$window" 2>/dev/null | grep -q "Map State: IsViewable"; then
        echo "$window"
    fi
}

# Waits until no such window is on the X server, at most $1 seconds; fails where one stays. A
# Tamarvell that has just ended keeps its window until the server has seen it end, so a window
# found after this is the next start's own.
no_tamarvell_window_within() {
    local until=$((SECONDS + $1))
    while [ -n "$(tamarvell_window)" ]; do
        [ "$SECONDS" -lt "$until" ] || return 1
        sleep 0.05
    done
}
