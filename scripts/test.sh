#!/usr/bin/env bash
# Builds everything and runs the whole test suite: the tests with warnings
# as errors, the same tests under the address and undefined-behaviour
# sanitizers, the Debian package built and checked (tests/package/deb.sh),
# a short run of every fuzz target, and the lint stage (clang-format and
# clang-tidy, scripts/lint.sh).
# Environment: JOBS, the number of build and test jobs (default: the cores,
# as many as the memory allows); FUZZ_SECONDS (default 30) per fuzz target;
# SKIP_FUZZ=1, SKIP_SANITIZE=1, SKIP_PACKAGE=1, SKIP_LINT=1 to leave a stage
# out while working.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/deps.sh test

source scripts/jobs.sh
jobs=$(buildJobs)
export LINT_JOBS=${LINT_JOBS:-$jobs}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

echo "== build (warnings are errors)"
scripts/build.sh build -DTOURBOOK_WERROR=ON
echo "== tests"
(cd build && ctest --output-on-failure -j"$jobs" --timeout 300)

if [ "${SKIP_SANITIZE:-0}" != 1 ]; then
  echo "== build with address and undefined-behaviour sanitizers"
  scripts/build.sh build-sanitize -DTOURBOOK_WERROR=ON -DTOURBOOK_SANITIZE=ON
  echo "== tests under the sanitizers"
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  (cd build-sanitize && ctest --output-on-failure -j"$jobs" --timeout 600 -LE no-sanitize)
fi

if [ "${SKIP_PACKAGE:-0}" != 1 ]; then
  echo "== Debian package: the programs built for /usr in build-deb, packaged and checked"
  scripts/build.sh build-deb -DTOURBOOK_WERROR=ON -DTOURBOOK_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr
  rm -f build-deb/packages/*.deb
  cmake --build build-deb --target package-deb
  tests/package/deb.sh build-deb/packages/tourbook_*.deb
fi

if [ "${SKIP_FUZZ:-0}" != 1 ] && [ -x fuzz/run.sh ]; then
  echo "== fuzz targets"
  FUZZ_SECONDS=${FUZZ_SECONDS:-30} fuzz/run.sh
fi
# Last, so that a style finding never hides the result of a test.
if [ "${SKIP_LINT:-0}" != 1 ]; then
  echo "== lint"
  scripts/lint.sh
fi
echo "== all tests passed"
