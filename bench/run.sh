#!/usr/bin/env bash
# Builds the benchmark programs and runs both benchmarks, printing their figures.
#   LARKSPAN_BUILD_DIR=build-bench bench/run.sh [runs of the start-up benchmark, default 10]
# The build folder must be configured already; the benchmark targets are not in its default build.
# Without DISPLAY the drivers start their own Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${LARKSPAN_BUILD_DIR:-build}"
cmake --build "$build_dir" --target larkspan-bench-startup larkspan-bench-ipc
echo
node bench/startup/run.mjs --build-dir "$build_dir" --runs "${1:-10}"
echo
node bench/ipc/run.mjs --build-dir "$build_dir"
