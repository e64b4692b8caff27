#!/usr/bin/env bash
# CI: builds the release packages and tries each one as a player would, on one X server: the
# Windows zip unpacked into a folder with spaces and accented letters and driven under Wine; the
# .deb installed, started as an unprivileged user with an empty home, and purged; the Linux
# tarball's menu entry added, started and removed. Usage: bash tools/ci/packages.sh (as root)
set -euo pipefail
cd "$(dirname "$0")/../.."
source=$PWD

bash tools/release.sh
version=$(sed -n 's/^project(Tamarvell VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
zip=$source/dist/Tamarvell-$version-windows.zip
deb=$source/dist/tamarvell_${version}_amd64.deb
tarball=$source/dist/tamarvell-$version-linux-x86_64.tar.gz

fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }

# An unprivileged user must reach its home inside the scratch folder.
scratch=$(mktemp -d)
chmod 755 "$scratch"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    if [ -n "${WINEPREFIX:-}" ]; then wineserver -k >/dev/null 2>&1 || true; fi
    if dpkg-query -W -f='${Status}' tamarvell 2>/dev/null | grep -q installed; then
        apt-get purge -y -qq tamarvell >/dev/null 2>&1 || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

# One X server open to every local user, so that the unprivileged player can show a window.
Xvfb -displayfd 3 -ac -nolisten tcp -screen 0 1280x1024x24 3>"$scratch/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 1 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(cat "$scratch/display")
unset XAUTHORITY

# Waits until process pid shows a top-level window named Tamarvell.
wait_for_window() {
    local pid=$1 log=$2
    for _ in $(seq 1 300); do
        kill -0 "$pid" 2>/dev/null || { cat "$log"; fail "Tamarvell ended before its window appeared"; }
        if xwininfo -root -tree | grep -q '"Tamarvell": ("'; then return 0; fi
        sleep 0.1
    done
    cat "$log"
    fail "no window named Tamarvell appeared"
}

stop() {
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

maps=(coruscant dagobah geonosis "jabba's palace" kashyyyk "mos eisley" mustafar mygeeto)

echo "== the Windows zip under Wine"
export WINEPREFIX=$scratch/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
wineserver -w
wineserver -p
wineboot >/dev/null 2>&1

app="$scratch/Spiele für Übungen/Tamarvell é"
mkdir -p "$app"
cmake -E chdir "$app" cmake -E tar xf "$zip"
for file in Tamarvell.exe README.txt LICENSE.txt data/list.bft "data/new/What goes here.txt" \
    "data/old/What goes here.txt"; do
    [ -f "$app/$file" ] || fail "the zip has no $file"
done
[ -z "$(find "$app" -iname '*.lvl')" ] || fail "the zip ships a mission file"
[ "$(grep -c $'\r$' "$app/README.txt")" -eq "$(wc -l <"$app/README.txt")" ] ||
    fail "README.txt has lines without CRLF"
strings -el "$app/Tamarvell.exe" | grep -qx "$version.0" || fail "Tamarvell.exe's version is not $version"
pass "the zip holds the program (version $version), the list, the two folders and README.txt with CRLF"

# Test data, never shipped: a template, a default copy and a stand-in game with its own file.
head -c 1100000 /dev/zero | tr '\0' T >"$app/data/new/mission.lvl"
head -c 1090000 /dev/zero | tr '\0' D >"$app/data/old/mission.lvl"
game="$scratch/stand-in game"
mkdir -p "$game/data/_lvl_pc"
echo "not a game" >"$game/BattlefrontII.exe"
head -c 1080000 /dev/zero | tr '\0' G >"$game/data/_lvl_pc/mission.lvl"
cp "$game/data/_lvl_pc/mission.lvl" "$scratch/game-own"

driver=$scratch/zip_driver.exe
i686-w64-mingw32-g++-posix -std=c++20 -O2 -Wall -Wextra -Wpedantic -Werror -static -I ui/win32 \
    -o "$driver" tests/package/ZipDriver.cpp

(cd "$app" && exec wine ./Tamarvell.exe) >"$scratch/zip.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
listed=$(wine "$driver" maps | tr -d '\r')
[ "$listed" = "$(printf '8 maps\n'; printf '%s\n' "${maps[@]}")" ] ||
    fail "the drop-down holds: $listed"
pass "started in \"$app\", its drop-down holds the eight maps"

wine "$driver" browse "$(winepath -w "$game/BattlefrontII.exe")" || fail "Browse"
wine "$driver" make 4 || fail "Make"
offset=1072786
printf 'KAS\\kas2.lvl\0\004\t\0\0\0kas2_tdm' >"$scratch/record"
{
    head -c "$offset" "$app/data/new/mission.lvl"
    cat "$scratch/record"
    tail -c +$((offset + 27)) "$app/data/new/mission.lvl"
} >"$scratch/expected"
cmp "$game/data/_lvl_pc/mission.lvl" "$scratch/expected" ||
    fail "after Make the game's file is not the template with the kashyyyk record"
cmp "$game/data/_lvl_pc/mission.lvl.before-tamarvell" "$scratch/game-own" ||
    fail "after Make the game's own file is not kept beside it"
pass "Browse to the stand-in game, then Make installs the template with the kashyyyk record and keeps the game's own file"
wine "$driver" restore || fail "Restore"
cmp "$game/data/_lvl_pc/mission.lvl" "$app/data/old/mission.lvl" ||
    fail "after Restore the game's file is not the default copy"
pass "Restore installs the default copy"
wine "$driver" close
wait "$app_pid" || fail "Tamarvell.exe ended with status $?"
wineserver -k >/dev/null 2>&1 || true
unset WINEPREFIX LC_ALL

echo "== the .deb"
if dpkg-query -W -f='${Status}' tamarvell 2>/dev/null | grep -q installed; then
    fail "tamarvell is installed already; this test installs and purges it, so remove it first"
fi
lintian --fail-on error "$deb" || fail "lintian reports errors"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=300 "$deb" \
    >"$scratch/apt.log" 2>&1 || { cat "$scratch/apt.log"; fail "apt-get install"; }
mapfile -t owned < <(dpkg -L tamarvell)
id=$(basename "$(dpkg -L tamarvell | grep '^/usr/share/applications/.*\.desktop$')" .desktop)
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
if as_player DISPLAY="$DISPLAY" tamarvell >"$scratch/nohome.log" 2>&1; then
    fail "tamarvell without a home folder started"
fi
grep -q "No home folder" "$scratch/nohome.log" || fail "without a home: $(cat "$scratch/nohome.log")"
pass "without HOME, tamarvell says: $(cat "$scratch/nohome.log")"
as_player HOME="$home" DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb tamarvell >"$scratch/deb.log" 2>&1 &
player_pid=$!
pids+=("$player_pid")
wait_for_window "$player_pid" "$scratch/deb.log"
folder=$home/.local/share/tamarvell
cmp "$folder/data/list.bft" /usr/share/tamarvell/data/list.bft || fail "the player's list"
[ -d "$folder/data/new" ] && [ -d "$folder/data/old" ] || fail "the player's data folders"
[ "$(stat -c %u "$folder/data/list.bft")" = 65534 ] || fail "the player's list is not the player's"
pass "tamarvell as an unprivileged player with an empty home: window, and $folder with the list"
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

echo "== the Linux tarball"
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
echo "The packages work: $(cd dist && ls | tr '\n' ' ')"
