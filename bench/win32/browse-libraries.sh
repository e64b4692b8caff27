#!/usr/bin/env bash
# Browse's time to the open dialog under Wine with a Steam that lists LIBRARIES libraries
# (10000 unless told), the game's copy in the second, the others empty: in a 32-bit prefix of
# its own, removed afterwards. The bench prints its first search, then the Browses looking for
# copies against those once a file is chosen (the floor, same run).
# Usage: browse-libraries.sh BROWSE_BENCH_EXE [LIBRARIES [BROWSES]]   (under an X server)
set -euo pipefail
bench_exe=$1
libraries=${2:-10000}
browses=${3:-20}
scratch=$(mktemp -d)
export WINEPREFIX=$scratch/prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    rm -rf "$scratch"
}
trap cleanup EXIT
wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
drive_c=$WINEPREFIX/drive_c
steam="$drive_c/Program Files/Steam"
mkdir -p "$steam/config" "$steam/steamapps/common" "$drive_c/Libraries"
mkdir -p "$drive_c/Libraries/Second/steamapps/common/Star Wars Battlefront II/GameData"
printf 'MZ' >"$drive_c/Libraries/Second/steamapps/common/Star Wars Battlefront II/GameData/BattlefrontII.exe"
folders=()
for ((i = 1; i < libraries - 1; ++i)); do
    folders+=("$drive_c/Libraries/Library $i/steamapps/common")
done
mkdir -p "${folders[@]}"
{
    printf '"libraryfolders"\n{\n\t"0"\n\t{\n\t\t"path"\t\t"C:\\\\Libraries\\\\Second"\n\t}\n'
    for ((i = 1; i < libraries - 1; ++i)); do
        printf '\t"%d"\n\t{\n\t\t"path"\t\t"C:\\\\Libraries\\\\Library %d"\n\t}\n' "$i" "$i"
    done
    printf '}\n'
} >"$steam/config/libraryfolders.vdf"
wine reg add 'HKCU\Software\Valve\Steam' /v SteamPath /d 'c:/program files/steam' /f >/dev/null 2>&1
wineserver -w
wine "$bench_exe" "$browses"
