#!/usr/bin/env bash
# CI: the README's test command in a fresh minimal Debian 13 root, as root, as a new developer on
# Debian 13 would run it. The root is made with debootstrap from the Debian mirror that this
# machine's apt uses, gets this commit's source, and is unmounted and removed on exit.
# Usage: bash tools/ci/trixie.sh (as root)
set -euo pipefail
cd "$(dirname "$0")/../.."
source=$PWD

fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "making a Debian root needs root"

# The first Debian archive in this machine's apt sources (deb822 or one-line), never the
# security one.
mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources \
    2>/dev/null | sed -n -e 's/^URIs: *//p' -e 's/^deb \(\[[^]]*\] \)\{0,1\}//p' |
    tr ' ' '\n' | grep -E '^https?://.*/debian/?$' | head -n 1 || true)
[ -n "$mirror" ] || fail "no Debian archive in this machine's apt sources"

if ! command -v debootstrap >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap \
        >/dev/null || fail "cannot install debootstrap"
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tamarvell-trixie.XXXXXX")
root=$scratch/root
cleanup() {
    local status=$? link
    # Whatever the test command left running in the root (a Wine server, an X server) ends first,
    # or its open files would hold the mounts.
    for _ in 1 2 3; do
        local found=0
        for link in /proc/[0-9]*/root; do
            [ "$(readlink "$link" 2>/dev/null)" = "$root" ] || continue
            local pid=${link#/proc/}
            kill -9 "${pid%/root}" 2>/dev/null || true
            found=1
        done
        [ "$found" -eq 0 ] && break
        sleep 1
    done
    # Tests may mount inside (a tmpfs); everything under the root goes, deepest first.
    local at
    for at in $(findmnt -rn -o TARGET | grep -F "$root/" | sort -r); do
        umount "$at" 2>/dev/null || umount -l "$at" || true
    done
    if findmnt -rn -o TARGET | grep -qF "$root/"; then
        echo "FAIL: still mounted under $root; it is left in place" >&2
        exit 1
    fi
    rm -rf --one-file-system "$scratch"
    exit "$status"
}
trap cleanup EXIT
trap "exit 130" INT TERM HUP

echo "== Debian 13 root from $mirror"
start=$SECONDS
debootstrap --variant=minbase trixie "$root" "$mirror" >"$scratch/debootstrap.log" 2>&1 ||
    { tail -n 30 "$scratch/debootstrap.log"; fail "debootstrap"; }
echo "made in $((SECONDS - start)) s"

mount -t proc proc "$root/proc"
mount -t sysfs -o ro sysfs "$root/sys"
# The root's own /dev nodes from debootstrap; its own pseudo-terminals and shared memory.
mount -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts "$root/dev/pts"
mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
# The disk image tests mount FAT, exFAT and NTFS images and a disk that stops answering: FUSE's
# device and loop devices, as nodes of the root's own (a bind of the host's /dev is not needed).
[ -e "$root/dev/fuse" ] || mknod -m 666 "$root/dev/fuse" c 10 229
[ -e "$root/dev/loop-control" ] || mknod -m 660 "$root/dev/loop-control" c 10 237
for n in $(seq 0 255); do
    [ -e "$root/dev/loop$n" ] || mknod -m 660 "$root/dev/loop$n" b 7 "$n"
done
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true

# This commit's source, as a clean clone holds it.
mkdir "$root/src"
if git -C "$source" rev-parse --verify -q HEAD >/dev/null; then
    git -C "$source" archive --format=tar HEAD | tar -x -C "$root/src"
else
    tar -C "$source" --exclude=./build --exclude=./dist -cf - . | tar -x -C "$root/src"
fi

in_root() {
    chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root LANG=C.UTF-8 CI=true /bin/bash -c "cd /src && $1" </dev/null
}
echo "== the test command's packages in the Debian 13 root"
in_root 'bash tools/install-deps.sh test' >"$scratch/install.log" 2>&1 ||
    { tail -n 40 "$scratch/install.log"; fail "installing the packages in the Debian 13 root"; }

echo "== the test command in the Debian 13 root"
# In a network namespace of its own: X servers listen on abstract sockets, which are per
# namespace, so the root's X servers and clients never meet this machine's. The packages are
# there already, so the test command's own install finds nothing to do; without the network it
# leaves the Linux folder's trials, which make Debian roots from the mirror, to the run outside.
export -f in_root
export root
unshare --net bash -c 'ip link set lo up 2>/dev/null || true; in_root "TAMARVELL_OFFLINE=1 bash tools/test.sh"' ||
    fail "the test command failed in the Debian 13 root"
echo "== the Debian 13 root: the test command passed ($(du -sh --one-file-system "$root" | cut -f1) used)"
