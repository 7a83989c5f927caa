#!/usr/bin/env bash
# Configures and builds one build tree. Usage: scripts/build.sh DIR [cmake options...]
# JOBS: the number of build jobs (default: the cores, as many as the memory allows).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
dir=$1; shift
jobs=$(buildJobs)
echo "build.sh: configuring $dir $*"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
echo "build.sh: building $dir with $jobs jobs"
cmake --build "$dir" -j"$jobs"
