#!/usr/bin/env bash
# clang-tidy with the checks of .clang-tidy over our own sources, as the Linux debug build
# compiles them (its compile_commands.json), on every core; any finding fails. Run it after that
# build: the Qt tests include files that moc makes. Usage: bash tools/ci/tidy.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

if [ ! -f build/debug/compile_commands.json ]; then
    echo "tidy.sh: build the debug preset first" >&2
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Each source once (the platform is compiled twice, with and without fault points), none that the
# build generated (moc, rcc).
python3 - build/debug/compile_commands.json "$PWD/" "$work" >"$work/sources" <<'END'
import json, sys
commands, root, work = sys.argv[1:]
own = {}
for command in json.load(open(commands)):
    source = command["file"]
    if source.startswith(root) and not source.startswith(root + "build/"):
        own.setdefault(source, command)
json.dump(list(own.values()), open(work + "/compile_commands.json", "w"))
print("\n".join(sorted(own)))
END
start=$SECONDS
# GCC's own warning options in the commands are unknown to clang.
if xargs -P "$(nproc)" -n 1 clang-tidy-19 -p "$work" --quiet \
    --extra-arg=-Wno-unknown-warning-option <"$work/sources" >"$work/log" 2>&1; then
    echo "tidy: $(wc -l <"$work/sources") sources clean in $((SECONDS - start)) s"
else
    grep -v ' warnings\? generated\.$' "$work/log" || true
    echo "tidy: findings above (.clang-tidy lists the checks)"
    exit 1
fi
