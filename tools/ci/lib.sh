# The shared part of the package tests (package-zip.sh, package-deb.sh, package-tarball.sh):
# the packages' names from the release build, a scratch folder, one X server open to every
# local user, and waiting for Tamarvell's window. Sourced, never run.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
source=$PWD

fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }

# The version and the application's id, as the release build wrote them.
[ -f build/package/packages.env ] || fail "no release build: run bash tools/release.sh first"
source build/package/packages.env
zip=$source/dist/Tamarvell-$version-windows.zip
deb=$source/dist/tamarvell_${version}_amd64.deb
tarball=$source/dist/tamarvell-$version-linux-x86_64.tar.gz

# An unprivileged user must reach its home inside the scratch folder.
scratch=$(mktemp -d)
chmod 755 "$scratch"
pids=()
# Each script adds its own clean-up to these, run last to first.
cleanups=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for ((i = ${#cleanups[@]} - 1; i >= 0; i--)); do eval "${cleanups[i]}" || true; done
    rm -rf "$scratch"
}
trap cleanup EXIT

source tools/ci/display.sh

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
