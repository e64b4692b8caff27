#!/usr/bin/env bash
# Puts into the portable folder's lib/ the Qt that its program needs, with every library that
# Qt needs beyond what every Linux desktop has, all taken from this system's Debian packages
# unchanged. Usage: bash packaging/linux/bundle.sh FOLDER (the folder with lib/Tamarvell)
set -euo pipefail
folder=$1
lib=$folder/lib
[ -x "$lib/Tamarvell" ] || { echo "bundle.sh: no $lib/Tamarvell" >&2; exit 1; }

# Left to the system, as AppImage's exclusion list leaves them: glibc; the compiler's runtime,
# which newer graphics drivers need in their own version; X11's core and the GL libraries,
# which belong to the display and its drivers; fontconfig and FreeType with the system's
# font setup; and the libraries every desktop has (zlib, expat, GLib, HarfBuzz, ICE, SM,
# uuid). Wayland's client library joins them: the system's EGL is built on its version, and
# every Wayland session has it. What only these need is theirs to bring. Unlike the list,
# gpg-error travels with the libgcrypt that D-Bus brings: newer systems no longer all have it.
system=(
    ld-linux-x86-64.so.2 libc.so.6 libm.so.6 libmvec.so.1 libpthread.so.0 libdl.so.2 librt.so.1
    libresolv.so.2 libutil.so.1 libstdc++.so.6 libgcc_s.so.1
    libX11.so.6 libxcb.so.1 libGL.so.1 libEGL.so.1 libGLX.so.0 libOpenGL.so.0 libGLdispatch.so.0
    libdrm.so.2 libgbm.so.1 libfontconfig.so.1 libfreetype.so.6
    libz.so.1 libexpat.so.1 libglib-2.0.so.0 libgobject-2.0.so.0 libgio-2.0.so.0
    libharfbuzz.so.0 libICE.so.6 libSM.so.6 libuuid.so.1
    libwayland-client.so.0
)

# Qt's plugins for X11 (with its GL integrations) and Wayland (the desktops' xdg-shell and
# the title bar drawn where the compositor draws none), and the input contexts for dead keys
# and compose sequences (compose) and input methods (IBus). No platform theme: the open
# dialog is Qt's own.
plugins_dir=$(dirname "$(dirname "$(dpkg-query -L libqt6gui6 | grep '/platforms/libqxcb\.so$')")")
plugins=(
    platforms/libqxcb.so
    xcbglintegrations/libqxcb-glx-integration.so xcbglintegrations/libqxcb-egl-integration.so
    platforms/libqwayland-generic.so
    wayland-shell-integration/libxdg-shell.so
    wayland-decoration-client/libbradient.so
    platforminputcontexts/libcomposeplatforminputcontextplugin.so
    platforminputcontexts/libibusplatforminputcontextplugin.so
)

declare -A where
while read -r name path; do
    [ -n "${where[$name]:-}" ] || where[$name]=$path
done < <(/sbin/ldconfig -p | sed -n 's/^\t\([^ ]*\) (libc6,x86-64[^)]*) => \(.*\)$/\1 \2/p')
declare -A left
for name in "${system[@]}"; do left[$name]=1; done

needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'; }

queue=("$lib/Tamarvell")
for plugin in "${plugins[@]}"; do
    mkdir -p "$lib/plugins/$(dirname "$plugin")"
    cp "$plugins_dir/$plugin" "$lib/plugins/$plugin"
    queue+=("$lib/plugins/$plugin")
done
while [ ${#queue[@]} -gt 0 ]; do
    file=${queue[0]}
    queue=("${queue[@]:1}")
    while read -r name; do
        [ -z "${left[$name]:-}" ] || continue
        [ ! -e "$lib/$name" ] || continue
        source=${where[$name]:-}
        [ -n "$source" ] || { echo "bundle.sh: $file needs $name, which is not installed" >&2; exit 1; }
        cp -L "$source" "$lib/$name"
        chmod 644 "$lib/$name"
        queue+=("$lib/$name")
    done < <(needed "$file")
done

# Each library is found through the program's DT_RPATH only where it has no search path of
# its own: a RUNPATH would send its dependencies to the system's copies.
for file in "$lib"/*.so* $(find "$lib/plugins" -name '*.so'); do
    if readelf -d "$file" | grep -qE '\((RPATH|RUNPATH)\)'; then
        echo "bundle.sh: $file carries a search path of its own" >&2
        exit 1
    fi
done
