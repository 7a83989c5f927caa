# shellcheck shell=bash
# The number of build jobs, for the scripts that build (sourced): JOBS when
# set, else one per core, but no more than one per 1.5 GB of available
# memory, which a compiler working through Qt's headers can take; at least
# one.
buildJobs() {
    if [ -n "${JOBS:-}" ]; then
        if ! [[ "$JOBS" =~ ^[1-9][0-9]*$ ]]; then
            echo "JOBS must be a number of jobs from 1, not \"$JOBS\"" >&2
            return 1
        fi
        echo "$JOBS"
        return
    fi
    local cores memory
    cores=$(nproc)
    memory=$(awk '/^MemAvailable:/ { print int($2 / 1572864) }' /proc/meminfo 2>/dev/null || true)
    [ -n "$memory" ] || memory=$cores
    [ "$memory" -ge 1 ] || memory=1
    echo $((cores < memory ? cores : memory))
}
