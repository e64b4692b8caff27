#!/usr/bin/env bash
# CI: the .deb as a player gets it: checked by lintian, desktop-file-validate and
# appstreamcli, installed with apt-get, started as an unprivileged user with an empty home, and
# purged, leaving nothing behind.
# Needs the packages of bash tools/release.sh, and root: it installs and purges the tamarvell
# package. Usage: bash tools/ci/package-deb.sh
source "$(dirname "$0")/lib.sh"

echo "== the .deb"
[ -f "$deb" ] || fail "no $deb: run bash tools/release.sh first"
bash tools/ci/deb-contents.sh "$deb"
if dpkg-query -W -f='${Status}' tamarvell 2>/dev/null | grep -q installed; then
    fail "tamarvell is installed already; this test installs and purges it, so remove it first"
fi
lintian --fail-on error "$deb" || fail "lintian reports errors"
cleanups+=('dpkg-query -W -f="\${Status}" tamarvell 2>/dev/null | grep -q installed &&
    apt-get purge -y -qq tamarvell >/dev/null 2>&1')
start_display
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=300 "$deb" \
    >"$scratch/apt.log" 2>&1 || { cat "$scratch/apt.log"; fail "apt-get install"; }
mapfile -t owned < <(dpkg -L tamarvell)
id=$app_id
[ -f "/usr/share/applications/$id.desktop" ] || fail "the .deb did not install its $id.desktop"
for file in /usr/bin/tamarvell /usr/lib/tamarvell/Tamarvell /usr/share/tamarvell/data/list.bft \
    "/usr/share/metainfo/$id.metainfo.xml" /usr/share/doc/tamarvell/copyright \
    /usr/share/icons/hicolor/{48x48,64x64,128x128,256x256}/apps/"$id.png"; do
    [ -f "$file" ] || fail "the .deb did not install $file"
done
if printf '%s\n' "${owned[@]}" | grep -qi '\.lvl$'; then fail "the .deb ships a mission file"; fi
desktop-file-validate "/usr/share/applications/$id.desktop" || fail "the .desktop file"
# AppStream 1.0 warns that there is no homepage, and the project has none until it has a public
# address; every other warning still fails. Older AppStream has no such check to lower.
as_options=(--no-net)
if [ "$(appstreamcli --version | sed -n 's/^AppStream version: \([0-9]*\)\..*/\1/p')" -ge 1 ]; then
    as_options+=(--override=url-homepage-missing=info)
fi
appstreamcli validate "${as_options[@]}" "/usr/share/metainfo/$id.metainfo.xml" >"$scratch/as.log" 2>&1 ||
    { cat "$scratch/as.log"; fail "the AppStream metainfo"; }
grep -q "<release version=\"$version\"" "/usr/share/metainfo/$id.metainfo.xml" ||
    fail "the AppStream release is not $version"
pass "installed with apt-get; lintian, desktop-file-validate and appstreamcli find no error"

home=$scratch/player
mkdir "$home"
chown 65534:65534 "$home"
as_player() { setpriv --reuid=65534 --regid=65534 --clear-groups env -i PATH=/usr/bin:/bin "$@"; }
# In the background as the program itself, not in a shell that waits for it: stopping it then
# stops the program, and its window goes.
start_as_player() {
    (exec setpriv --reuid=65534 --regid=65534 --clear-groups env -i PATH=/usr/bin:/bin "$@") &
}
if as_player DISPLAY="$DISPLAY" tamarvell >"$scratch/nohome.log" 2>&1; then
    fail "tamarvell without a home folder started"
fi
grep -q "No home folder" "$scratch/nohome.log" || fail "without a home: $(cat "$scratch/nohome.log")"
pass "without HOME, tamarvell says: $(cat "$scratch/nohome.log")"
start_as_player HOME="$home" DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb tamarvell >"$scratch/deb.log" 2>&1
player_pid=$!
pids+=("$player_pid")
wait_for_window "$player_pid" "$scratch/deb.log"
folder=$home/.local/share/tamarvell
cmp "$folder/data/list.bft" /usr/share/tamarvell/data/list.bft || fail "the player's list"
[ -d "$folder/data/new" ] && [ -d "$folder/data/old" ] || fail "the player's data folders"
[ "$(stat -c %u "$folder/data/list.bft")" = 65534 ] || fail "the player's list is not the player's"
note=what-goes-here.txt
for sub in new old; do
    cmp "$folder/data/$sub/$note" "/usr/share/tamarvell/data/$sub/$note" ||
        fail "the player's data/$sub/$note"
    [ "$(stat -c %u "$folder/data/$sub/$note")" = 65534 ] ||
        fail "the player's data/$sub/$note is not the player's"
done
pass "tamarvell as an unprivileged player with an empty home: window, and $folder with the list" \
    "and the notes"
stop "$player_pid"
# Its window gone, the next one found is the next start's.
for _ in $(seq 1 300); do
    xwininfo -root -tree | grep -q '"Tamarvell": ("' || break
    sleep 0.1
done
xwininfo -root -tree | grep -q '"Tamarvell": ("' && fail "the window outlived its program"

# The folder as the release before the notes left it, with a file of the player's at one
# note's name: the next start adds the other note and keeps the player's file.
as_player rm "$folder/data/new/$note" "$folder/data/old/$note"
as_player sh -c 'printf "my own notes\r\n" >"$1"' sh "$folder/data/old/$note"
start_as_player HOME="$home" DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb tamarvell >"$scratch/deb.log" 2>&1
player_pid=$!
pids+=("$player_pid")
wait_for_window "$player_pid" "$scratch/deb.log"
cmp "$folder/data/new/$note" "/usr/share/tamarvell/data/new/$note" ||
    fail "a folder without notes did not get data/new/$note"
[ "$(cat "$folder/data/old/$note")" = $'my own notes\r' ] ||
    fail "the player's own data/old/$note was changed"
pass "a folder without notes gets them at the next start; a player's file at a note's name stays"
stop "$player_pid"

DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq -o DPkg::Lock::Timeout=300 tamarvell \
    >"$scratch/apt.log" 2>&1 || { cat "$scratch/apt.log"; fail "apt-get purge"; }
for path in "${owned[@]}"; do
    [ -e "$path" ] || continue
    [ -d "$path" ] && dpkg -S "$path" >/dev/null 2>&1 && continue
    fail "purged, but $path is left"
done
left=$(find /usr /etc /var/lib/dpkg/info /opt -iname '*tamarvell*' 2>/dev/null || true)
[ -z "$left" ] || fail "purged, but these are left: $left"
pass "purged: nothing of it is left outside the player's home"
