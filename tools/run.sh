#!/usr/bin/env bash
# Installs what is missing, builds Tamarvell and starts it in its run folder, which holds the
# demo data and a demo game. Usage: bash tools/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
    echo "The run command opens a window, so it needs a graphical session (no DISPLAY or" >&2
    echo "WAYLAND_DISPLAY here): run it in a terminal of your desktop, as yourself." >&2
    exit 1
fi
bash tools/install-deps.sh run
# Only the program and its demo data: the tests and benchmarks need the test command's packages.
cmake --preset release -DTAMARVELL_TESTS=OFF -DTAMARVELL_BENCH=OFF >/dev/null
cmake --build --preset release
cd build/release/run
exec ./Tamarvell
