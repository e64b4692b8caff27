#!/usr/bin/env bash
# CI: the Windows zip as a player uses it: unpacked into a folder with spaces and
# accented letters, its contents checked, and the program driven under Wine through Browse,
# Make and Restore on a stand-in game.
# Needs the packages of bash tools/release.sh. Usage: bash tools/ci/package-zip.sh
source "$(dirname "$0")/lib.sh"

maps=(coruscant dagobah geonosis "jabba's palace" kashyyyk "mos eisley" mustafar mygeeto)

echo "== the Windows zip under Wine"
[ -f "$zip" ] || fail "no $zip: run bash tools/release.sh first"
# The driver that works the window from outside, built with the Windows tests.
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target zip_driver
driver=$source/build/win32/tests/package/zip_driver.exe

start_display
export WINEPREFIX=$scratch/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
wineserver -w
cleanups+=('wineserver -k >/dev/null 2>&1')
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
