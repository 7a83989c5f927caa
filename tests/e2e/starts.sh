#!/usr/bin/env bash
# Starts the program many times on a virtual X server of its own while every core the script
# may run on is kept busy, and waits each time for the main window to be mapped. The starts
# take turns: plain, with a saved search that does not exist, with one that does, and at scale
# factor 2. Each start ends one of three ways: the main window came (the program is then
# ended), the program ended before it (its status and last output are told), or the program
# still runs without it after the wait (its windows' states are told and, with gdb, where its
# threads stand). Long, so not one of the unit tests: run it by hand, pinned to few cores to
# stand for a small machine, e.g. taskset -c 0,1 tests/e2e/starts.sh build/bin/tourbook data.
#
# Usage: starts.sh TOURBOOK DATA_DIR [COUNT] [KEEP_DIR]
#   TOURBOOK  the program, as built
#   DATA_DIR  the data files that ship (reference tables, data.tbk, samples/)
#   COUNT     the number of starts, 200 unless given
#   KEEP_DIR  when given, the output and backtraces of the failed starts are kept there
# TOURBOOK_E2E_SERVER_RESETS=1 runs the starts on a server that resets when its last client
# leaves, as xvfb-run starts it. Ends with status 1 when a start failed.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=xhelpers.sh
source "$here/xhelpers.sh"
startSession --bus --limit 7200 -- "$@"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export XDG_CONFIG_HOME=$work/config

tourbook=$(readlink -f "$1")
datadir=$(readlink -f "$2")
count=${3:-200}
keep=${4:-}
[ -n "$keep" ] && mkdir -p "$keep" && keep=$(readlink -f "$keep")
shots=

run=$work/run
mkdir -p "$run"
cp "$datadir"/*.tbk "$datadir"/samples/*.tbs "$run"/
sample=$(cd "$run" && ls ./*.tbs | head -n 1)
sample=${sample#./}

# One busy loop per core the script may run on.
cores=$(nproc)
loads=()
for ((c = 0; c < cores; c++)); do
    (while :; do :; done) &
    loads+=($!)
done
stopLoad() { for l in "${loads[@]}"; do kill "$l" 2>/dev/null; done; }
trap 'stopLoad; endSession' EXIT

shown=0
ended=0
idle=0
slowest=0
started=$SECONDS
note "$count starts of $tourbook on $DISPLAY with $cores busy loop(s)"
for ((i = 1; i <= count; i++)); do
    args=()
    scale=1
    case $((i % 4)) in
    1) args=(missing.tbs) ;;
    2) args=("$sample") ;;
    3) scale=2 ;;
    esac
    begin=$SECONDS
    (cd "$run" && QT_SCALE_FACTOR=$scale exec "$tourbook" "${args[@]}") >"$work/out.txt" 2>&1 &
    pid=$!
    main=$(waitWindow "$pid" Tourbook 60)
    what="start $i (${args[*]:-no search}, scale $scale)"
    if [ -n "$main" ]; then
        shown=$((shown + 1))
        [ $((SECONDS - begin)) -gt "$slowest" ] && slowest=$((SECONDS - begin))
        kill "$pid"
        wait "$pid" 2>/dev/null
    elif running "$pid"; then
        idle=$((idle + 1))
        fail "$what: $(whyNoWindow "$pid" Tourbook)"
        if [ -n "$keep" ] && command -v gdb >/dev/null; then
            timeout 60 gdb -p "$pid" -batch -ex "thread apply all bt 30" >"$keep/idle-$i.gdb" 2>&1
        fi
        kill -9 "$pid"
        wait "$pid" 2>/dev/null
    else
        wait "$pid"
        status=$?
        ended=$((ended + 1))
        fail "$what: the program ended with status $status before its main window appeared:" \
            "$(tail -n 3 "$work/out.txt" | tr '\n' ' ')"
    fi
    if [ -n "$keep" ] && [ -z "$main" ]; then
        cp "$work/out.txt" "$keep/out-$i.txt"
    fi
    pid=
    [ $((i % 20)) = 0 ] && note "$i starts: $shown shown, $ended ended, $idle without a window"
done
stopLoad

echo "starts: $count, main window shown: $shown, ended before it: $ended," \
    "running without it: $idle; slowest window: ${slowest} s; $((SECONDS - started)) s in all"
[ "$failures" -eq 0 ]
