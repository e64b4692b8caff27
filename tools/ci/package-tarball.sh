#!/usr/bin/env bash
# CI: the Linux tarball as a player uses it: unpacked, its menu entry and icons added
# (twice), started through the entry, and taken away again.
# Needs the packages of bash tools/release.sh. Usage: bash tools/ci/package-tarball.sh
source "$(dirname "$0")/lib.sh"

echo "== the Linux tarball"
[ -f "$tarball" ] || fail "no $tarball: run bash tools/release.sh first"
start_display
id=$app_id
unpacked="$scratch/unpacked here"
mkdir -p "$unpacked"
tar -C "$unpacked" -xzf "$tarball"
dir=$unpacked/tamarvell-$version-linux-x86_64
for file in Tamarvell README.txt LICENSE install-menu-entry.sh data/list.bft \
    data/new/what-goes-here.txt data/old/what-goes-here.txt icons/hicolor/256x256/apps/"$id.png"; do
    [ -e "$dir/$file" ] || fail "the tarball has no $file"
done
[ -z "$(find "$dir" -iname '*.lvl')" ] || fail "the tarball ships a mission file"
user_home="$scratch/tar home"
mkdir "$user_home"
in_home() { env -u XDG_DATA_HOME HOME="$user_home" "$@"; }
in_home "$dir/install-menu-entry.sh" >"$scratch/menu.log" || fail "install-menu-entry.sh"
entry=$user_home/.local/share/applications/$id.desktop
[ -f "$entry" ] || fail "no menu entry $entry"
grep -qxF "Exec=\"$dir/Tamarvell\"" "$entry" || fail "Exec= in $(cat "$entry")"
grep -qxF "Path=$dir" "$entry" || fail "Path= in $(cat "$entry")"
desktop-file-validate "$entry" || fail "the menu entry does not validate"
for size in 48 64 128 256; do
    cmp "$user_home/.local/share/icons/hicolor/${size}x$size/apps/$id.png" \
        "$dir/icons/hicolor/${size}x$size/apps/$id.png" || fail "the $size px icon"
done
cp "$entry" "$scratch/entry"
in_home "$dir/install-menu-entry.sh" >/dev/null || fail "install-menu-entry.sh a second time"
cmp "$entry" "$scratch/entry" || fail "the second run changed the menu entry"
pass "install-menu-entry.sh: a valid entry with Exec= and Path= of the folder, icons; twice"
sed 's/^/  /' "$scratch/menu.log"

path=$(sed -n 's/^Path=//p' "$entry")
program=$(sed -n 's/^Exec="\(.*\)"$/\1/p' "$entry")
(cd "$path" && exec env QT_QPA_PLATFORM=xcb "$program") >"$scratch/tar.log" 2>&1 &
tar_pid=$!
pids+=("$tar_pid")
wait_for_window "$tar_pid" "$scratch/tar.log"
pass "started through the entry's Path= it opens its window"
stop "$tar_pid"

in_home "$dir/install-menu-entry.sh" --remove >"$scratch/menu.log" || fail "--remove"
[ ! -e "$entry" ] || fail "--remove left the menu entry"
left=$(find "$user_home/.local/share" -name "$id*")
[ -z "$left" ] || fail "--remove left $left"
pass "install-menu-entry.sh --remove takes the entry and the icons away"
