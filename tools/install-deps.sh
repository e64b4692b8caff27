#!/usr/bin/env bash
# Installs the Debian 12 or 13 packages that one of the commands needs; installs nothing when they
# are all present already. Usage: bash tools/install-deps.sh [run|release|test]
#   run      building and starting Tamarvell (tools/run.sh)
#   release  the same and the release packages (tools/release.sh)
#   test     all of that and every test (tools/test.sh); the default
set -euo pipefail

run=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev fonts-dejavu-core
     nlohmann-json3-dev libsqlite3-dev libyaml-dev libfontconfig-dev libxcb1-dev)
release=(g++-mingw-w64-i686 mingw-w64-i686-dev imagemagick dpkg-dev file qt6-wayland)
test=(
    clang-format-19 clang-tidy-19 cmake-format libx11-dev qt6-gtk-platformtheme
    libgtest-dev libgmock-dev googletest libbenchmark-dev hyperfine
    wine wine32:i386 wine64
    xvfb xauth x11-utils
    lintian desktop-file-utils appstream
    util-linux procps locales
    clang libclang-rt-dev valgrind
    libfuse3-dev fuse3 fusefat exfat-fuse exfatprogs dosfstools ntfs-3g
    debootstrap weston xdotool
)

case ${1:-test} in
    run) packages=("${run[@]}") ;;
    release) packages=("${run[@]}" "${release[@]}") ;;
    test) packages=("${run[@]}" "${release[@]}" "${test[@]}") ;;
    *) echo "Usage: bash tools/install-deps.sh [run|release|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    # Without sudo, only the packages are installed as root: the command itself then runs as the
    # user, in the user's graphical session, and makes no file of root's in the source folder.
    if ! command -v sudo >/dev/null || ! sudo -v; then
        cat >&2 <<END
These Debian packages are missing: ${missing[*]}
Installing them needs root. Install them as root, then run this command again as yourself:
    su -c 'bash "$(cd "$(dirname "$0")" && pwd)/install-deps.sh" ${1:-test}'
END
        exit 1
    fi
    sudo=(sudo)
fi

echo "Installing: ${missing[*]}"
if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386
fi
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
