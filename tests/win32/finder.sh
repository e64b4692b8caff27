#!/usr/bin/env bash
# The game finders under Wine, each case in a Wine prefix and server of its own, so that the
# registry values written here never reach the other tests' prefix: a 32-bit prefix with
# Steam's and GOG's values (Steam's own path as Steam writes it, lower case with "/"), two
# Steam libraries, one on a second drive letter, a broken library list, another game's GOG key
# and a disc copy; a 64-bit prefix with the values in the 32-bit view and decoys in the 64-bit
# one; and an empty prefix, where the open dialog starts as it always did.
# Usage: finder.sh FINDER_TESTS_EXE (under an X server)
set -euo pipefail
test_exe=$1
scratch=$(mktemp -d)
prefixes=()
cleanup() {
    for prefix in "${prefixes[@]}"; do
        WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
        WINEPREFIX=$prefix wineserver -w >/dev/null 2>&1 || true
    done
    rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
    echo "finder.sh: $*" >&2
    exit 1
}

# new_prefix NAME ARCH: a fresh prefix, the current one from here on.
new_prefix() {
    export WINEPREFIX=$scratch/$1
    prefixes+=("$WINEPREFIX")
    export WINEARCH=$2
    wineboot -i >/dev/null 2>&1 || fail "wineboot could not make a $2 prefix"
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    drive_c=$WINEPREFIX/drive_c
}

# reg KEY NAME VALUE [/reg:32|/reg:64]
reg() {
    wine reg add "$1" /v "$2" /d "$3" /f ${4:+"$4"} >/dev/null 2>&1 ||
        fail "wine reg add $1 /v $2 ${4:-} failed"
}

# game FOLDER: a copy of the game in FOLDER (a Linux path).
game() {
    mkdir -p "$1/GameData"
    printf 'MZ' >"$1/GameData/BattlefrontII.exe"
}

# vdf FILE TEXT
vdf() {
    mkdir -p "$(dirname "$1")"
    printf '%s' "$2" >"$1"
}

# run CASE EXPECTED [SILENT]: the finder's and the dialog's tests with the copies the prefix
# holds, one "Source|executable|folder" a line, in order; SILENT names folders that stop
# answering in one of the tests.
run() {
    wineserver -w
    local filter=()
    [ -n "${3:-}" ] || filter=(--gtest_filter=-Finders.AFolderThatDoesNotAnswerIsLeftOutAlone)
    TAMARVELL_EXPECTED_COPIES=$2 TAMARVELL_SILENT_FOLDERS=${3:-} wine "$test_exe" "${filter[@]}" ||
        fail "the $1 prefix: the finder or the open dialog did not do what the prefix asks (above)"
}

# 32-bit Windows: Steam in Program Files with a library on S:, GOG's games, the disc.
new_prefix wine32 win32
steam="$drive_c/Program Files/Steam"
game "$steam/steamapps/common/Star Wars Battlefront II"
mkdir -p "$steam/steamapps/common/Half-Life"
mkdir -p "$scratch/second-disk"
ln -s "$scratch/second-disk" "$WINEPREFIX/dosdevices/s:"
game "$scratch/second-disk/SteamLibrary/steamapps/common/SWBF2"
# Steam's own root is listed again, in another spelling; a library that is gone; the older list
# breaks off inside a path, which names a library with a copy that must not be found.
vdf "$steam/config/libraryfolders.vdf" '"libraryfolders"
{
	"0"
	{
		"path"		"c:\\program files\\steam"
	}
	"1"
	{
		"path"		"S:\\SteamLibrary"
	}
	"2"
	{
		"path"		"D:\\Gone"
	}
}
'
vdf "$steam/steamapps/libraryfolders.vdf" '"LibraryFolders"
{
	"1"		"S:\\SteamLibrary"
	"2"		"C:\\Lost Library'
game "$drive_c/Lost Library/steamapps/common/Star Wars Battlefront II"
reg 'HKCU\Software\Valve\Steam' SteamPath 'c:/program files/steam'
reg 'HKLM\SOFTWARE\Valve\Steam' InstallPath 'C:\Program Files\Steam'
gog='HKLM\SOFTWARE\GOG.com\Games'
# Another game's key, whose folder holds a BattlefrontII.exe all the same.
game "$drive_c/GOG Games/The Witcher"
reg "$gog\\1207658924" exeFile 'witcher.exe'
reg "$gog\\1207658924" exe 'C:\GOG Games\The Witcher\GameData\BattlefrontII.exe'
reg "$gog\\1207658924" path 'C:\GOG Games\The Witcher'
game "$drive_c/GOG Games/Star Wars Battlefront II"
reg "$gog\\1421404581" exeFile 'battlefrontII.EXE'
reg "$gog\\1421404581" exe 'C:\GOG Games\Star Wars Battlefront II\GameData\BattlefrontII.exe'
reg "$gog\\1421404581" path 'C:\GOG Games\Star Wars Battlefront II'
# exe names a file that is gone; path still holds the game.
game "$drive_c/GOG Games/SWBF2 Copy"
reg "$gog\\1500000001" exeFile 'BattlefrontII.exe'
reg "$gog\\1500000001" exe 'C:\GOG Games\Moved\GameData\BattlefrontII.exe'
reg "$gog\\1500000001" path 'C:\GOG Games\SWBF2 Copy'
game "$drive_c/Program Files/LucasArts/Star Wars Battlefront II"
run 32-bit "Steam|C:\\Program Files\\Steam\\steamapps\\common\\Star Wars Battlefront II\\GameData\\BattlefrontII.exe|C:\\Program Files\\Steam\\steamapps\\common\\Star Wars Battlefront II
Steam|S:\\SteamLibrary\\steamapps\\common\\SWBF2\\GameData\\BattlefrontII.exe|S:\\SteamLibrary\\steamapps\\common\\SWBF2
GOG|C:\\GOG Games\\Star Wars Battlefront II\\GameData\\BattlefrontII.exe|C:\\GOG Games\\Star Wars Battlefront II
GOG|C:\\GOG Games\\SWBF2 Copy\\GameData\\BattlefrontII.exe|C:\\GOG Games\\SWBF2 Copy
Disc|C:\\Program Files\\LucasArts\\Star Wars Battlefront II\\GameData\\BattlefrontII.exe|C:\\Program Files\\LucasArts\\Star Wars Battlefront II" \
    "S:\\SteamLibrary
C:\\GOG Games\\SWBF2 Copy"

# 64-bit Windows, where a 32-bit program's values lie in the 32-bit view: each value of the
# game's there, a decoy in the 64-bit view that a program reading that view first would take,
# and a GOG key that only the 64-bit view holds.
new_prefix wine64 win64
[ -d "$drive_c/Program Files (x86)" ] || fail "the win64 prefix has no Program Files (x86): is wine64 installed?"
game "$drive_c/Program Files (x86)/Steam/steamapps/common/Star Wars Battlefront II"
game "$drive_c/Decoy Steam/steamapps/common/Star Wars Battlefront II"
reg 'HKLM\SOFTWARE\Valve\Steam' InstallPath 'C:\Program Files (x86)\Steam' /reg:32
reg 'HKLM\SOFTWARE\Valve\Steam' InstallPath 'C:\Decoy Steam' /reg:64
game "$drive_c/GOG Games/Star Wars Battlefront II"
game "$drive_c/GOG Games/Decoy"
game "$drive_c/GOG Games/Only64"
for view in /reg:32 /reg:64; do
    reg "$gog\\1421404581" exeFile 'BattlefrontII.exe' $view
done
reg "$gog\\1421404581" path 'C:\GOG Games\Star Wars Battlefront II' /reg:32
reg "$gog\\1421404581" path 'C:\GOG Games\Decoy' /reg:64
reg "$gog\\1500000002" exeFile 'BattlefrontII.exe' /reg:64
reg "$gog\\1500000002" path 'C:\GOG Games\Only64' /reg:64
game "$drive_c/Program Files (x86)/LucasArts/Star Wars Battlefront II"
game "$drive_c/Program Files/LucasArts/Star Wars Battlefront II"
run 64-bit "Steam|C:\\Program Files (x86)\\Steam\\steamapps\\common\\Star Wars Battlefront II\\GameData\\BattlefrontII.exe|C:\\Program Files (x86)\\Steam\\steamapps\\common\\Star Wars Battlefront II
GOG|C:\\GOG Games\\Star Wars Battlefront II\\GameData\\BattlefrontII.exe|C:\\GOG Games\\Star Wars Battlefront II
GOG|C:\\GOG Games\\Only64\\GameData\\BattlefrontII.exe|C:\\GOG Games\\Only64
Disc|C:\\Program Files (x86)\\LucasArts\\Star Wars Battlefront II\\GameData\\BattlefrontII.exe|C:\\Program Files (x86)\\LucasArts\\Star Wars Battlefront II
Disc|C:\\Program Files\\LucasArts\\Star Wars Battlefront II\\GameData\\BattlefrontII.exe|C:\\Program Files\\LucasArts\\Star Wars Battlefront II"

# Nothing installed: nothing is found, and the dialog starts in Tamarvell's folder.
new_prefix empty win32
run empty ""
