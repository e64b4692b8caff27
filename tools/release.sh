#!/usr/bin/env bash
# Builds Tamarvell in release mode and writes the three packages to dist/: the Windows zip,
# the Debian package and the Linux folder as a tarball. Usage: bash tools/release.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh release

# Only the programs and the packages' files: no tests, benchmarks or demo data.
cmake --preset package >/dev/null
# The version, as project() sets it.
source build/package/packages.env
cmake --build --preset package --target Tamarvell tamarvell_launcher_program package_files \
    tamarvell_portable_program tamarvell_portable_launcher
cmake --preset package-win32 >/dev/null
cmake --build --preset package-win32 --target Tamarvell

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
rm -rf dist
mkdir -p dist

# The .deb, with its dependencies from dpkg-shlibdeps.
(cd build/package && cpack -B "$stage/deb" >/dev/null)
mv "$stage/deb/tamarvell_${version}_amd64.deb" dist/

# The Linux folder, one folder in the tarball, with the Qt it runs on.
folder=tamarvell-$version-linux-x86_64
cmake --install build/package --component tarball --strip --prefix "$stage/$folder" >/dev/null
bash packaging/linux/bundle.sh "$stage/$folder"
tar -C "$stage" --owner=0 --group=0 --numeric-owner -czf "dist/$folder.tar.gz" "$folder"

# The Windows zip, its files at the top as the folder a player unpacks it into.
cmake --install build/package-win32 --component windows --strip --prefix "$stage/windows" \
    >/dev/null
(cd "$stage/windows" && cmake -E tar cf "$OLDPWD/dist/Tamarvell-$version-windows.zip" \
    --format=zip -- *)

ls -l dist
