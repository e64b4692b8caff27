#!/usr/bin/env bash
# Installs what is missing, builds Tamarvell and starts it in its run folder, which holds the
# demo data and a demo game. Usage: bash tools/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh run
# Only the program and its demo data: the tests and benchmarks need the test command's packages.
cmake --preset release -DTAMARVELL_TESTS=OFF -DTAMARVELL_BENCH=OFF >/dev/null
cmake --build --preset release
cd build/release/run
exec ./Tamarvell
