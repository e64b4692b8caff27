#!/usr/bin/env bash
# Puts into the portable folder's lib/ the Qt that its program needs, with every library that
# Qt needs beyond what every Linux desktop has, all taken from this system's Debian packages
# unchanged. Usage: bash packaging/linux/bundle.sh FOLDER (the folder with lib/Tamarvell)
set -euo pipefail
folder=$1
lib=$folder/lib
[ -x "$lib/Tamarvell" ] || { echo "bundle.sh: no $lib/Tamarvell" >&2; exit 1; }

# What the folder leaves to the system, and what of it the window needs: one table, which the
# launcher is built from as well. Unlike AppImage's list, gpg-error travels with the libgcrypt
# that D-Bus brings: newer systems no longer all have it.
table=$(dirname "$0")/system-libraries.txt
declare -A left
while IFS='|' read -r name need debian fedora arch; do
    left[$name]=$need
    if [ "$need" != - ] && { [ "$debian" = - ] || [ "$fedora" = - ] || [ "$arch" = - ]; }; then
        echo "bundle.sh: $table names no package of every system for $name" >&2
        exit 1
    fi
done < <(sed -e '/^#/d' -e '/^ *$/d' -e 's/ *| */|/g' -e 's/ *$//' "$table")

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
needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'; }

# Walks what file needs, copying what the folder lacks, and notes which of the system's
# libraries it reaches: the program's are needed to start, each platform plugin's on its
# platform; the input contexts load with every window.
declare -A reached
walk() {
    local tag=$1 queue=("$2") file name source
    local -A seen=()
    while [ ${#queue[@]} -gt 0 ]; do
        file=${queue[0]}
        queue=("${queue[@]:1}")
        while read -r name; do
            if [ -n "${left[$name]:-}" ]; then
                reached[$name]="${reached[$name]:-} $tag"
                continue
            fi
            [ -z "${seen[$name]:-}" ] || continue
            seen[$name]=1
            if [ ! -e "$lib/$name" ]; then
                source=${where[$name]:-}
                [ -n "$source" ] || { echo "bundle.sh: $file needs $name, which is not installed" >&2; exit 1; }
                cp -L "$source" "$lib/$name"
                chmod 644 "$lib/$name"
            fi
            queue+=("$lib/$name")
        done < <(needed "$file")
    done
}

walk start "$lib/Tamarvell"
for plugin in "${plugins[@]}"; do
    mkdir -p "$lib/plugins/$(dirname "$plugin")"
    cp "$plugins_dir/$plugin" "$lib/plugins/$plugin"
    case $plugin in
        platforms/libqxcb.so | xcbglintegrations/*) tag=x11 ;;
        platforms/libqwayland-* | wayland-*) tag=wayland ;;
        *) tag=start ;;
    esac
    walk "$tag" "$lib/plugins/$plugin"
done

# The table's needs must be the folder's: the launcher checks those and no others.
wrong=0
for name in "${!left[@]}"; do
    case " ${reached[$name]:-} " in
        *" start "*) need=start ;;
        *" x11 "*" wayland "* | *" wayland "*" x11 "*) need=start ;;
        *" x11 "*) need=x11 ;;
        *" wayland "*) need=wayland ;;
        *) need=- ;;
    esac
    if [ "$need" != "${left[$name]}" ]; then
        echo "bundle.sh: $table gives $name the need ${left[$name]}, but the folder's files make it $need" >&2
        wrong=1
    fi
done
[ $wrong = 0 ] || exit 1

# Each library is found through the program's DT_RPATH only where it has no search path of
# its own: a RUNPATH would send its dependencies to the system's copies.
for file in "$lib"/*.so* $(find "$lib/plugins" -name '*.so'); do
    if readelf -d "$file" | grep -qE '\((RPATH|RUNPATH)\)'; then
        echo "bundle.sh: $file carries a search path of its own" >&2
        exit 1
    fi
done
