#!/usr/bin/env bash
# Mounts a small tmpfs in a folder of its own, runs the Win32 disk-full test under Wine on it
# (through the Z: drive), and unmounts it. Mounting takes root, which CI has: a refused mount
# fails the test, and a run as a developer skips it (exit 77, CTest's SKIP_RETURN_CODE).
# Usage: disk-full.sh TEST_EXE
set -euo pipefail
test_exe=$1
if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: mounting a small tmpfs needs root, which CI has"
    exit 77
fi
folder=$(mktemp -d)
cleanup() {
    umount "$folder" 2>/dev/null || umount -l "$folder" 2>/dev/null || true
    rmdir "$folder"
}
trap cleanup EXIT
if ! mount -t tmpfs -o size=1536k tmpfs "$folder"; then
    echo "cannot mount a tmpfs at $folder (this test needs root)" >&2
    exit 1
fi
wine "$test_exe" "Z:${folder//\//\\}"
