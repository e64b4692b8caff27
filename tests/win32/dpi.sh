#!/usr/bin/env bash
# Runs the banner's screen test at 96 and 144 dpi. Wine 10 takes the DPI setting when its server
# starts, not when a program does, so the test has a Wine prefix and server of its own, set and
# restarted for each DPI; the prefix and server of the other tests are left alone.
# Usage: dpi.sh SCREEN_TESTS_EXE (under an X server)
set -euo pipefail
test_exe=$1
scratch=$(mktemp -d)
export WINEPREFIX=$scratch/wine
cleanup() {
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    rm -rf "$scratch"
}
trap cleanup EXIT

wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
for dpi in 96 144; do
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
    # The server ends by itself once idle, which writes the setting; the next one reads it.
    wineserver -w
    TAMARVELL_SCREEN_DPI=$dpi wine "$test_exe" --gtest_filter=Unit1Screen.TheBannerSitsInTheMiddleOfItsSlot
done
