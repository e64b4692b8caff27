#!/usr/bin/env bash
# CI: tries the Linux folder (the tarball) as a player would on systems that have no Qt of
# their own: fresh Debian roots made with debootstrap, holding only the libraries the folder
# leaves to the system, the display coming from outside. In a bookworm root without Qt it
# is driven through its real window on X (Browse, Make, Restore, Launch of a stand-in wine
# game, whose environment must hold nothing of the folder's) and opened under a headless
# Weston without X; in a sid root with the system's newer Qt beside it, the same drive must
# load only the folder's Qt. Usage: bash tools/ci/portable.sh (as root, after release.sh)
set -euo pipefail
cd "$(dirname "$0")/../.."
source=$PWD

# A failure with a display up keeps what the screen showed.
running_log=
fail() {
    echo "FAIL: $*" >&2
    if [ -n "$running_log" ]; then sed 's/^/  | /' "$running_log" | tail -20 >&2; fi
    if [ -n "${DISPLAY:-}" ] && import -window root "$source/build/portable-failure.png" 2>/dev/null; then
        echo "The screen is in build/portable-failure.png" >&2
    fi
    exit 1
}
pass() { echo "ok: $*"; }

[ "$(id -u)" -eq 0 ] || fail "run as root: it makes Debian roots with debootstrap"
# Its own mount namespace: every mount below goes with it, however the run ends.
if [ "${TAMARVELL_PORTABLE_NAMESPACE:-}" != 1 ]; then
    exec env TAMARVELL_PORTABLE_NAMESPACE=1 unshare --mount --propagation private bash "$0" "$@"
fi
unset TAMARVELL_PORTABLE_NAMESPACE
started=$(date +%s)

# The version, as the release build wrote it.
[ -f build/package/packages.env ] || fail "no release build: run bash tools/release.sh first"
source build/package/packages.env
name=tamarvell-$version-linux-x86_64
tarball=$source/dist/$name.tar.gz
[ -f "$tarball" ] || fail "no $tarball: run tools/release.sh first"

# The Debian mirror this machine's apt uses.
mirror=$(grep -rhoE '(https?://[^ ]+/debian)/?( |$)' /etc/apt/sources.list /etc/apt/sources.list.d \
    2>/dev/null | head -1 | tr -d ' ' | sed 's:/$::') || true
[ -n "$mirror" ] || fail "no Debian mirror in /etc/apt/sources.list*"

scratch=$(mktemp -d)
chmod 755 "$scratch"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    # The namespace's mounts are undone as it ends; these go first, so nothing of the
    # system is reached through them when the roots are removed.
    for mount in $(grep -o " $scratch/[^ ]*" /proc/self/mounts | sort -r); do
        umount -l "$mount" 2>/dev/null || true
    done
    rm -rf --one-file-system "$scratch"
}
trap cleanup EXIT

# What the folder leaves to the system (packaging/linux/bundle.sh): the display's libraries,
# fontconfig with a font, and GLib and HarfBuzz; no Qt.
display_libraries=(libx11-6 libxcb1 libgl1 libegl1 libopengl0 libfontconfig1 libfreetype6
                   libharfbuzz0b libsm6 libice6 libwayland-client0 fonts-dejavu-core)
# The newer root has a newer Qt as well, whose libraries and plugins must stay unused.
suites=(bookworm sid)
declare -A extra=([bookworm]=libglib2.0-0 [sid]="libglib2.0-0t64 libqt6widgets6 qt6-qpa-plugins")

# What the folder asks of the system, from every file it ships: the newest glibc and
# libstdc++ symbol versions they use, which README.md must state.
mkdir "$scratch/unpacked"
tar -C "$scratch/unpacked" -xzf "$tarball"
floor() {
    find "$scratch/unpacked" -type f -exec sh -c 'file -b "$1" | grep -q "^ELF"' sh {} \; -print0 |
        xargs -0 objdump -T | awk '/\*UND\*/' | grep -oE "\($1_[0-9.]+\)" | tr -d '()' |
        sort -uV | tail -1
}
glibc=$(floor GLIBC)
glibcxx=$(floor GLIBCXX)
grep -qF "glibc ${glibc#GLIBC_}" README.md && grep -qF "$glibcxx" README.md ||
    fail "README.md does not state the folder's floors: $glibc and $glibcxx"
pass "the folder needs $glibc and $glibcxx, as README.md says; $(du -k "$tarball" | cut -f1) kB packed, $(du -sk "$scratch/unpacked" | cut -f1) kB unpacked"

# Both roots at once; each is made afresh, never kept.
for suite in "${suites[@]}"; do
    include=$(printf '%s,' "${display_libraries[@]}" ${extra[$suite]})
    debootstrap --variant=minbase --include="${include%,}" "$suite" "$scratch/$suite" "$mirror" \
        >"$scratch/debootstrap-$suite.log" 2>&1 &
    pids+=($!)
done
for index in "${!suites[@]}"; do
    suite=${suites[$index]}
    if ! wait "${pids[$index]}"; then
        tail -5 "$scratch/debootstrap-$suite.log"
        fail "debootstrap $suite from $mirror"
    fi
done
pids=()
made=$(date +%s)
pass "made a minbase bookworm root without Qt and a sid root with Qt $(chroot "$scratch/sid" \
    dpkg-query -W -f='${Version}' libqt6widgets6) from $mirror in $((made - started)) s"

source tools/ci/display.sh
start_display

# Waits up to 30 s for a command to succeed.
wait_until() {
    local what=$1
    shift
    for _ in $(seq 1 300); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    fail "$what did not happen within 30 s"
}

offset=1072786
printf 'KAS\\kas2.lvl\0\004\t\0\0\0kas2_tdm' >"$scratch/record"
player=65534

# Sets up root for a player: the folder unpacked in the player's home, into a folder with a
# space and an accented letter (Make writes the record into the folder's template), with test
# mission files (never shipped);
# a link to its launcher on the PATH; a stand-in game in the player's home and a stand-in wine
# that records the environment it is started with.
prepare_root() {
    local root=$1
    mount -t proc proc "$root/proc"
    mkdir -p "$root/home/player/Spiele für Tamarvell" "$root/home/player/game/data/_lvl_pc" \
        "$root/run/user/$player"
    tar -C "$root/home/player/Spiele für Tamarvell" -xzf "$tarball"
    app="/home/player/Spiele für Tamarvell/$name"
    head -c 1100000 /dev/zero | tr '\0' T >"$root$app/data/new/mission.lvl"
    head -c 1090000 /dev/zero | tr '\0' D >"$root$app/data/old/mission.lvl"
    printf 'MZ, a stand-in' >"$root/home/player/game/BattlefrontII.exe"
    head -c 1080000 /dev/zero | tr '\0' G >"$root/home/player/game/data/_lvl_pc/mission.lvl"
    chown -R "$player:$player" "$root/home/player" "$root/run/user/$player"
    chmod 700 "$root/run/user/$player"
    ln -s "$app/Tamarvell" "$root/usr/local/bin/tamarvell"
    cat >"$root/usr/local/bin/wine" <<'WINE'
#!/bin/sh
env >/tmp/wine-env.new && printf '%s\n' "$PWD" "$@" >/tmp/wine-args && mv /tmp/wine-env.new /tmp/wine-env
WINE
    chmod 755 "$root/usr/local/bin/wine"
}

# Runs a command in root as the unprivileged player, in / and with only the given environment.
player_env=(PATH=/usr/local/bin:/usr/bin:/bin HOME=/home/player LANG=C.UTF-8
            XDG_RUNTIME_DIR=/run/user/$player)
as_player() {
    local root=$1
    shift
    chroot "$root" setpriv --reuid=$player --regid=$player --clear-groups \
        env -i -C / "${player_env[@]}" "$@"
}
# The same in the background, as the process $! names: chroot, setpriv, env, the launcher and
# the program each replace the one before.
start_as_player() { exec chroot "$1" setpriv --reuid=$player --regid=$player --clear-groups \
    env -i -C / "${player_env[@]}" "${@:2}"; }

# Clicks the middle of a control, placed as the window's layout table has it (in design
# pixels of a 501 by 213 window, scaled as the window is).
declare -A places=([Button1]="416 64 81 25" [C1]="8 104 185 21" [B1]="200 104 193 25"
                   [Button2]="8 184 385 25" [L]="8 136 489 41")
click() {
    local left top width height size
    read -r left top width height <<<"${places[$1]}"
    size=$(xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p')
    xdotool mousemove --sync --window "$window" $(((2 * left + width) * ${size%x*} / 1002)) \
        $(((2 * top + height) * ${size#*x} / 426)) click 1
}

window_id() { xdotool search --onlyvisible --name '^Tamarvell$' 2>/dev/null | head -1; }
window_up() { [ -n "$(window_id)" ]; }
file_is() { cmp -s "$1" "$2"; }
dialog_open() { xdotool search --onlyvisible --name '^Open$' >/dev/null 2>&1; }
dialog_closed() { ! dialog_open; }

# The files process pid has mapped, one a line (their names may hold spaces).
mapped() { sed -nE 's:^([^ ]+ +){5}(/.*)$:\2:p' "/proc/$1/maps" | sort -u; }

# Every Qt library and plugin the process pid has loaded lies in the folder's lib/.
only_folder_qt() {
    local root=$1 pid=$2 loaded
    loaded=$(mapped "$pid" | grep -E '/libQt6[^/]*\.so|/plugins/.*\.so$' || true)
    [ -n "$loaded" ] || fail "no Qt library in the maps of $pid"
    if grep -vF "$root$app/lib/" <<<"$loaded"; then fail "Qt loaded from outside the folder"; fi
    grep -q "/plugins/platforms/libqxcb.so" <<<"$loaded" || fail "the xcb plugin is not loaded"
    pass "all $(wc -l <<<"$loaded") Qt libraries and plugins loaded come from the folder"
}

# Starts the folder through its link on the PATH, from /, and drives its window with the keys.
drive() {
    local root=$1 suite=$2 game=$1/home/player/game/data/_lvl_pc
    start_as_player "$root" DISPLAY="$DISPLAY" tamarvell >"$scratch/$suite.log" 2>&1 &
    local pid=$!
    pids+=("$pid")
    running_log=$scratch/$suite.log
    wait_until "the window of $suite's folder" window_up
    window=$(window_id)
    pass "$suite: started through a link on the PATH from /, its window is up"
    only_folder_qt "$root" "$pid"

    # Browse; the dialog is Qt's own, and the game's path is typed into it.
    click Button1
    wait_until "the open dialog" dialog_open
    xdotool type --delay 2 /home/player/game/BattlefrontII.exe
    xdotool key Return
    wait_until "the open dialog's end" dialog_closed
    # Without a window manager the window gets the keyboard back by hand; a click in the map
    # field gives it the focus, and four steps down from the first map are kashyyyk.
    xdotool windowfocus --sync "$window"
    {
        head -c "$offset" "$root$app/data/new/mission.lvl"
        cat "$scratch/record"
        tail -c +$((offset + 27)) "$root$app/data/new/mission.lvl"
    } >"$scratch/expected"
    # Keys sent at once were lost now and then in the sid root, and one at a time still now and
    # then in the first second after the dialog: each try first goes up to the first map, so
    # that a try after a lost key starts where the first did. Make again replaces the map.
    local try
    for try in 1 2 3; do
        click C1
        sleep 0.5
        for _ in 1 2 3 4 5 6 7 8; do
            xdotool key Up
            sleep 0.1
        done
        for _ in 1 2 3 4; do
            sleep 0.3
            xdotool key Down
        done
        sleep 0.3
        click B1
        for _ in $(seq 1 50); do
            if file_is "$game/mission.lvl" "$scratch/expected"; then break 2; fi
            sleep 0.1
        done
        echo "  $suite: try $try of Make did not write kashyyyk's record"
    done
    wait_until "Make" file_is "$game/mission.lvl" "$scratch/expected"
    [ "$(head -c 2 "$game/mission.lvl.before-tamarvell")" = GG ] || fail "the game's own file was not kept"
    pass "$suite: Browse, kashyyyk and Make install the template with its record, the game's own file kept"
    click Button2
    wait_until "Restore" file_is "$game/mission.lvl" "$root$app/data/old/mission.lvl"
    pass "$suite: Restore installs the default copy"

    click L
    wait_until "the stand-in wine" test -s "$root/tmp/wine-env"
    [ "$(sed -n 2p "$root/tmp/wine-args")" = /home/player/game/BattlefrontII.exe ] ||
        fail "wine was given $(cat "$root/tmp/wine-args")"
    # The game gets the player's environment as it was: nothing added, nothing changed.
    grep -vE '^(PWD|SHLVL|_)=' "$root/tmp/wine-env" | sort >"$scratch/game-env"
    printf '%s\n' "${player_env[@]}" "DISPLAY=$DISPLAY" | sort >"$scratch/given-env"
    diff "$scratch/given-env" "$scratch/game-env" ||
        fail "the game's environment differs from the player's (above)"
    if grep -E '^(LD_|QT_)|Tamarvell|tamarvell' "$root/tmp/wine-env"; then
        fail "the game's environment holds the folder's settings"
    fi
    pass "$suite: Launch starts wine on the game with the player's environment unchanged (no LD_*, QT_* or folder paths)"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}

root=$scratch/bookworm
prepare_root "$root"
[ -z "$(chroot "$root" sh -c 'ls /usr/lib/x86_64-linux-gnu | grep -i qt')" ] || fail "the bookworm root has Qt"
if as_player "$root" "$app/Tamarvell" >"$scratch/nodisplay.log" 2>&1; then
    fail "without a display the folder started"
fi
grep -q "no display" "$scratch/nodisplay.log" || fail "without a display: $(cat "$scratch/nodisplay.log")"
pass "without a display it says: $(cat "$scratch/nodisplay.log")"
drive "$root" bookworm

# Wayland alone: a headless Weston of the player's, its socket in the player's runtime folder.
runtime=$scratch/runtime
mkdir -m 700 "$runtime"
chown "$player:$player" "$runtime"
setpriv --reuid=$player --regid=$player --clear-groups env -i XDG_RUNTIME_DIR="$runtime" \
    weston --backend=headless-backend.so --socket=wayland-tamarvell --idle-time=0 \
    >"$scratch/weston.log" 2>&1 &
pids+=($!)
wait_until "Weston's socket" test -S "$runtime/wayland-tamarvell"
mount --bind "$runtime" "$root/run/user/$player"
start_as_player "$root" WAYLAND_DISPLAY=wayland-tamarvell WAYLAND_DEBUG=client "$app/Tamarvell" \
    >"$scratch/wayland.log" 2>&1 &
wayland_pid=$!
pids+=("$wayland_pid")
shown() { grep -q 'wl_surface@[0-9]*\.attach(wl_buffer' "$scratch/wayland.log"; }
wait_until "the window on Weston" shown
grep -q 'xdg_toplevel@[0-9]*\.set_title("Tamarvell")' "$scratch/wayland.log" ||
    fail "no xdg_toplevel named Tamarvell"
mapped "$wayland_pid" | grep -q "/plugins/platforms/libqwayland-generic.so" ||
    fail "the Wayland plugin is not loaded"
if mapped "$wayland_pid" | grep -q "/plugins/platforms/libqxcb.so"; then fail "xcb was tried"; fi
pass "bookworm: under a headless Weston without X its window (an xdg_toplevel named Tamarvell) is drawn by the folder's Wayland plugin"
kill "$wayland_pid"
wait "$wayland_pid" 2>/dev/null || true

root=$scratch/sid
prepare_root "$root"
drive "$root" sid
echo "The folder works without Qt and beside a newer one, on X and on Wayland ($(($(date +%s) - started)) s)"
