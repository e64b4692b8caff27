#!/usr/bin/env bash
# Makes a game whose level folder is a read-only mount on the Linux side, runs the Win32 window's
# test of it under Wine (through the Z: drive), and unmounts it. Root passes every permission
# check, but not a read-only mount; mounting takes root, which CI has: a refused mount fails the
# test, and a run as a developer skips it (exit 77, CTest's SKIP_RETURN_CODE).
# Usage: read-only-game.sh TEST_EXE
set -euo pipefail
test_exe=$1
if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: a read-only bind mount needs root, which CI has"
    exit 77
fi
folder=$(mktemp -d)
level=$folder/game/data/_lvl_pc
cleanup() {
    umount "$level" 2>/dev/null || umount -l "$level" 2>/dev/null || true
    rm -rf "$folder" || true
}
trap cleanup EXIT
mkdir -p "$level"
printf "the game's own mission file" >"$level/mission.lvl"
printf 'MZ' >"$folder/game/BattlefrontII.exe"
if ! mount --bind "$level" "$level" || ! mount -o remount,bind,ro "$level"; then
    echo "cannot mount $level read-only (this test needs root)" >&2
    exit 1
fi
TAMARVELL_READ_ONLY_GAME="Z:${folder//\//\\}\\game\\BattlefrontII.exe" wine "$test_exe" \
    --gtest_filter=Unit1WithFiles.AGameFolderThatCannotBeWrittenStopsMakeAndRestoreBeforeTheirBars
