#!/usr/bin/env bash
# Runs the locale tests once in each locale: Wine takes its ANSI code page from the locale at
# the start of its server and keeps what it made in the prefix's registry, so each locale gets
# a prefix and a server of its own, and the test checks the code page it was promised. The
# locales are generated here, as the system has none but C and POSIX.
# Usage: locales.sh TEST_EXE
set -euo pipefail
test_exe=$1
scratch=$(mktemp -d)
server_prefix=
cleanup() {
    if [ -n "$server_prefix" ]; then WINEPREFIX=$server_prefix wineserver -k 2>/dev/null || true; fi
    rm -rf "$scratch"
}
trap cleanup EXIT

# locale, and the ANSI code page Wine gives in it
cases=("en_US.UTF-8 1252" "ru_RU.UTF-8 1251")
mkdir "$scratch/locales"
for entry in "${cases[@]}"; do
    set -- $entry
    if ! localedef -i "${1%%.*}" -f "${1#*.}" "$scratch/locales/$1" 2>"$scratch/localedef.log"; then
        cat "$scratch/localedef.log" >&2
        echo "FAILED: could not generate the locale $1" >&2
        exit 1
    fi
done

failed=()
for entry in "${cases[@]}"; do
    set -- $entry
    echo "== $1 (code page $2)"
    prefix="$scratch/wine-${1%%.*}"
    server_prefix=$prefix
    # Nothing of the caller's locale or prefix may reach this one.
    if ! env -u LANGUAGE LOCPATH="$scratch/locales" LANG="$1" LC_ALL="$1" WINEPREFIX="$prefix" \
        sh -c 'wineboot -i >/dev/null 2>&1 &&
               wine reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f >/dev/null 2>&1 &&
               wine "$0" --code-page="$1"' "$test_exe" "$2"; then
        failed+=("$1")
    fi
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    WINEPREFIX=$prefix wineserver -w
    server_prefix=
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "FAILED in: ${failed[*]}" >&2
    exit 1
fi
