#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan and UBSan) and runs each fuzz_* for FUZZ_SECONDS
# seconds (45 by default) on a copy of its seed corpus; any finding fails, and its input is kept
# in build/fuzz/findings/. Usage: bash tools/ci/fuzz.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${FUZZ_SECONDS:-45}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

findings=build/fuzz/findings
mkdir -p "$findings"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
for fuzzer in build/fuzz/fuzz/fuzz_*; do
    [ -x "$fuzzer" ] || continue
    name=${fuzzer##*/fuzz_}
    corpus="$work/$name"
    mkdir -p "$corpus"
    if [ -d "fuzz/corpus/$name" ]; then cp -R "fuzz/corpus/$name/." "$corpus/"; fi
    echo "== fuzz $name (${seconds} s)"
    # A hang or a leak is a finding too; the run ends by time, never by itself.
    if "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$findings/$name-" "$corpus" >"$work/$name.log" 2>&1; then
        grep -E '^stat::(number_of_executed_units|average_exec_per_sec)' "$work/$name.log" || true
    else
        tail -n 40 "$work/$name.log"
        echo "fuzz $name: finding, input kept in $findings/"
        status=1
    fi
done
exit $status
