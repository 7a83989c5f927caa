#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them; arguments go to the
# benchmark binary (e.g. --benchmark_filter=readDatabase). Exits 3 when a
# ratio misses its target. BUILD_DIR: default build-bench.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
"$root/scripts/deps.sh" bench
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTOURBOOK_BENCH=ON -DTOURBOOK_GUI=OFF \
  -DTOURBOOK_TESTS=OFF >/dev/null
source "$root/scripts/jobs.sh" && jobs=$(buildJobs)
cmake --build "$build" -j"$jobs" --target core_bench
exec "$build/bench/core_bench" "$@"
