#!/usr/bin/env bash
# The game finders under Wine, each case in a Wine prefix and server of its own, so that the
# registry values written here never reach the other tests' prefix: a 32-bit prefix with
# Steam's and GOG's values (Steam's own path as Steam writes it, lower case with "/"), two
# Steam libraries, one on a second drive letter, a broken library list, another game's GOG key
# and a disc copy; a 64-bit prefix with the values in the 32-bit view and decoys in the 64-bit
# one; a prefix with GOG's keys in each shape its installers write; one whose Steam lists ten
# thousand libraries; and an empty prefix, where the open dialog starts as it always did.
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

# GOG's keys in each shape that Galaxy and the offline installers write, one a line:
# id|path|exe|exeFile|the game's folder below C:\ ("-": none). Another game's key (no exeFile, an
# exe of its own) whose folder holds the game all the same; keys naming a folder or file that
# is gone; paths ending in a dot or a space, as Windows drops them. And a Steam whose own path
# ends in a dot and whose list names a library with a trailing space.
new_prefix gog-keys win32
gog_keys=(
    '1000000001|C:\GOG Games\Galaxy|C:\GOG Games\Galaxy\GameData\BattlefrontII.exe|BattlefrontII.exe|GOG Games/Galaxy'
    '1000000002|C:\GOG Games\No ExeFile|C:\GOG Games\No ExeFile\GameData\BattlefrontII.exe||GOG Games/No ExeFile'
    '1000000003|C:\GOG Games\Path Only|||GOG Games/Path Only'
    '1000000004|C:\GOG Games\Bare\GameData||BattlefrontII.exe|GOG Games/Bare'
    '1000000005|C:\GOG Games\Outer||Game\GameData\BattlefrontII.exe|GOG Games/Outer/Game'
    '1000000006|C:\GOG Games\Gone||BattlefrontII.exe|-'
    '1000000007|C:\GOG Games\Empty|C:\GOG Games\Empty\GameData\BattlefrontII.exe|BattlefrontII.exe|-'
    '1000000008|C:\GOG Games\Dotted.|||GOG Games/Dotted'
    '1000000009|C:\GOG Games\Spaced |||GOG Games/Spaced'
    '1000000010|C:\GOG Games\Other|C:\GOG Games\Other\other.exe||GOG Games/Other'
)
for key in "${gog_keys[@]}"; do
    IFS='|' read -r id path exe exe_file folder <<<"$key"
    reg "$gog\\$id" path "$path"
    [ -z "$exe" ] || reg "$gog\\$id" exe "$exe"
    [ -z "$exe_file" ] || reg "$gog\\$id" exeFile "$exe_file"
    [ "$folder" = - ] || game "$drive_c/$folder"
done
mkdir -p "$drive_c/GOG Games/Empty/GameData"
game "$drive_c/Steam/steamapps/common/SWBF2"
game "$drive_c/Library/steamapps/common/Battlefront"
vdf "$drive_c/Steam/config/libraryfolders.vdf" '"libraryfolders"
{
	"0"
	{
		"path"		"C:\\Library "
	}
}
'
reg 'HKLM\SOFTWARE\Valve\Steam' InstallPath 'C:\Steam.'
run gog-keys "Steam|C:\\Steam\\steamapps\\common\\SWBF2\\GameData\\BattlefrontII.exe|C:\\Steam\\steamapps\\common\\SWBF2
Steam|C:\\Library\\steamapps\\common\\Battlefront\\GameData\\BattlefrontII.exe|C:\\Library\\steamapps\\common\\Battlefront
GOG|C:\\GOG Games\\Galaxy\\GameData\\BattlefrontII.exe|C:\\GOG Games\\Galaxy
GOG|C:\\GOG Games\\No ExeFile\\GameData\\BattlefrontII.exe|C:\\GOG Games\\No ExeFile
GOG|C:\\GOG Games\\Path Only\\GameData\\BattlefrontII.exe|C:\\GOG Games\\Path Only
GOG|C:\\GOG Games\\Bare\\GameData\\BattlefrontII.exe|C:\\GOG Games\\Bare
GOG|C:\\GOG Games\\Outer\\Game\\GameData\\BattlefrontII.exe|C:\\GOG Games\\Outer\\Game
GOG|C:\\GOG Games\\Dotted\\GameData\\BattlefrontII.exe|C:\\GOG Games\\Dotted
GOG|C:\\GOG Games\\Spaced\\GameData\\BattlefrontII.exe|C:\\GOG Games\\Spaced"

# A Steam that lists ten thousand libraries, empty but for the second and the 23rd, with 20
# before the 23rd that stop answering in one of the tests: the first copy is found within the
# finders' second, so that the dialog opens on it, and the other beside the silent ones.
new_prefix many-libraries win32
steam="$drive_c/Program Files/Steam"
libraries="$drive_c/Libraries"
mkdir -p "$steam/config" "$steam/steamapps/common"
game "$libraries/Second/steamapps/common/Star Wars Battlefront II"
game "$libraries/Late/steamapps/common/Star Wars Battlefront II"
folders=()
entries=('C:\\Libraries\\Second')
for ((i = 1; i <= 20; ++i)); do
    folders+=("$libraries/Early $i/steamapps/common")
    entries+=('C:\\Libraries\\Early '"$i")
done
entries+=('C:\\Libraries\\Late')
for ((i = 1; i <= 9977; ++i)); do
    folders+=("$libraries/Library $i/steamapps/common")
    entries+=('C:\\Libraries\\Library '"$i")
done
mkdir -p "${folders[@]}"
{
    printf '"libraryfolders"\n{\n'
    for i in "${!entries[@]}"; do
        printf '\t"%d"\n\t{\n\t\t"path"\t\t"%s"\n\t}\n' "$i" "${entries[$i]}"
    done
    printf '}\n'
} >"$steam/config/libraryfolders.vdf"
reg 'HKCU\Software\Valve\Steam' SteamPath 'c:/program files/steam'
run many-libraries "Steam|C:\\Libraries\\Second\\steamapps\\common\\Star Wars Battlefront II\\GameData\\BattlefrontII.exe|C:\\Libraries\\Second\\steamapps\\common\\Star Wars Battlefront II
Steam|C:\\Libraries\\Late\\steamapps\\common\\Star Wars Battlefront II\\GameData\\BattlefrontII.exe|C:\\Libraries\\Late\\steamapps\\common\\Star Wars Battlefront II" \
    "C:\\Libraries\\Early
C:\\Libraries\\Second"

# Nothing installed: nothing is found, and the dialog starts in Tamarvell's folder.
new_prefix empty win32
run empty ""
