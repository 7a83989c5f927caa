#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for FUZZ_SECONDS seconds
# (default 60) on a copy of its seed corpus in fuzz/corpus/<target>/. Fails
# when a target crashes; the crashing input is left in the build directory.
# Usage: fuzz/run.sh [target...]   (BUILD_DIR: default build-fuzz;
# FUZZ_BUILD_ONLY=1 builds the targets and runs none)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(database_fuzz reftables_fuzz savedsearch_fuzz streamsearch_fuzz setupinf_fuzz csvimport_fuzz)

if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  "$root/scripts/deps.sh" test
fi
generator=()
if [ ! -e "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DTOURBOOK_FUZZ=ON -DTOURBOOK_GUI=OFF -DTOURBOOK_TESTS=OFF >/dev/null
source "$root/scripts/jobs.sh" && jobs=$(buildJobs)
cmake --build "$build" -j"$jobs" --target "${targets[@]}"
[ "${FUZZ_BUILD_ONLY:-0}" != 1 ] || exit 0

# The targets run side by side; each writes its log and any crashing input
# into its own folder.
pids=()
for t in "${targets[@]}"; do
  work="$build/fuzz-run/$t"
  rm -rf "$work" && mkdir -p "$work/corpus"
  (cd "$work" && exec "$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
     -print_final_stats=1 corpus "$root/fuzz/corpus/$t" >log 2>&1) &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz-run/$t/log" | grep -o '[0-9]*$' || echo "?")
    echo "$t: no crash in ${seconds}s ($runs runs)"
  else
    failed=1
    echo "$t: FAILED"
    tail -n 40 "$build/fuzz-run/$t/log"
    ls "$build/fuzz-run/$t"/crash-* "$build/fuzz-run/$t"/timeout-* "$build/fuzz-run/$t"/oom-* 2>/dev/null || true
  fi
done
exit $failed
