#!/usr/bin/env bash
# Builds everything and runs the whole test suite: the tests with warnings
# as errors, the Debian package made from that same build and checked
# (tests/package/deb.sh), the same tests under the address and
# undefined-behaviour sanitizers, a short run of every fuzz target, and the
# lint stage (the include order, clang-format and clang-tidy,
# scripts/lint.sh). Each stage ends with a line of its time and the load
# average, and a table of them closes the run.
# clang-tidy and the build of the fuzz targets need no program built here:
# they start at once at idle priority and take only the time the cores
# would otherwise sit idle, chiefly while the end-to-end tests wait on
# their windows; their stages then wait for them and show what they found.
# The builds and the tests have the cores whenever they want them.
# Environment: JOBS, the number of build and test jobs (default: the cores,
# as many as the memory allows); FUZZ_SECONDS (default 30) per fuzz target,
# the targets running side by side; SKIP_FUZZ=1, SKIP_SANITIZE=1,
# SKIP_PACKAGE=1, SKIP_LINT=1 to leave a stage out while working.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/deps.sh test

source scripts/jobs.sh
jobs=$(buildJobs)
export LINT_JOBS=${LINT_JOBS:-$jobs}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

# The time of each stage, printed as it ends and again at the close.
times=()
stageName=
stageStart=
runStart=$(date +%s)
endStage() {
  [ -n "$stageName" ] || return 0
  local took=$(($(date +%s) - stageStart))
  local load
  load=$(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo "?")
  printf -- '-- %s: %d:%02d (load average %s)\n' "$stageName" $((took / 60)) $((took % 60)) "$load"
  times+=("$(printf '%5d s  %s' "$took" "$stageName")")
  stageName=
}
stage() {
  endStage
  stageName=$1
  stageStart=$(date +%s)
  echo "== $1"
}

# Work started at idle priority, each in a process group of its own (so
# that it ends with the run) writing into its log; idleStart sets the
# variable named first to the job's process id. The group stays in the
# run's session: a session of its own would be scheduled as a peer of the
# tests, however low its priority within.
logs=$root/build/ci-logs
mkdir -p "$logs"
background=()
cleanup() {
  local pid
  for pid in "${background[@]}"; do
    # The process itself too, in case it has not yet made its group.
    kill -- -"$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true
  done
}
trap cleanup EXIT
idle=(nice -n 19)
if chrt --idle 0 true 2>/dev/null; then
  idle+=(chrt --idle 0)
fi
idleStart() { # variable log command...
  local variable=$1 log=$2
  shift 2
  set -m
  "${idle[@]}" bash -c 'start=$(date +%s); "$@"; status=$?
    echo "-- $(($(date +%s) - start)) s of work at idle priority"; exit $status' idle "$@" </dev/null >"$log" 2>&1 &
  set +m
  background+=($!)
  printf -v "$variable" '%s' $!
}
# Waits for a job of idleStart and shows its log; fails with it. A job
# waited for leaves the list, so that the cleanup never signals a process
# id that the system may have given to another process since.
idleWait() { # pid log
  local status=0 pid left=()
  wait "$1" || status=$?
  for pid in "${background[@]}"; do
    [ "$pid" = "$1" ] || left+=("$pid")
  done
  background=("${left[@]}")
  cat "$2"
  return $status
}
fuzzJob=
lintJob=
if [ "${SKIP_FUZZ:-0}" != 1 ] && [ -x fuzz/run.sh ]; then
  idleStart fuzzJob "$logs/fuzz-build.log" env FUZZ_BUILD_ONLY=1 fuzz/run.sh
fi
if [ "${SKIP_LINT:-0}" != 1 ]; then
  idleStart lintJob "$logs/lint.log" scripts/lint.sh
fi

# The tree is configured for /usr, as the package installs it, so that the
# tests run the very programs that are packaged; the tests that install
# choose their own prefix when they install.
stage "build (warnings are errors)"
scripts/build.sh build -DTOURBOOK_WERROR=ON -DCMAKE_INSTALL_PREFIX=/usr
stage "tests"
(cd build && ctest --output-on-failure -j"$jobs" --timeout 300)

if [ "${SKIP_PACKAGE:-0}" != 1 ]; then
  # The tree the tests ran in makes the package; every installed text that
  # names a path is written when cpack installs it.
  stage "Debian package: the tested build installed under /usr, packaged and checked"
  rm -f build/packages/*.deb
  cmake --build build --target package-deb -j"$jobs"
  tests/package/deb.sh build/packages/tourbook_*.deb
fi

if [ "${SKIP_SANITIZE:-0}" != 1 ]; then
  stage "build with address and undefined-behaviour sanitizers"
  scripts/build.sh build-sanitize -DTOURBOOK_WERROR=ON -DTOURBOOK_SANITIZE=ON
  stage "tests under the sanitizers"
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  (cd build-sanitize && ctest --output-on-failure -j"$jobs" --timeout 600 -LE no-sanitize)
fi

if [ -n "$fuzzJob" ]; then
  stage "fuzz targets"
  idleWait "$fuzzJob" "$logs/fuzz-build.log"
  FUZZ_SECONDS=${FUZZ_SECONDS:-30} fuzz/run.sh
fi
# Last, so that a style finding never hides the result of a test.
if [ -n "$lintJob" ]; then
  stage "lint (the rest of it, after the tests)"
  idleWait "$lintJob" "$logs/lint.log"
fi
endStage
echo "== all tests passed in $(($(date +%s) - runStart)) s on $(nproc) cores:"
printf '%s\n' "${times[@]}"
