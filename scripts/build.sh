#!/usr/bin/env bash
# Configures and builds one build tree. Usage: scripts/build.sh DIR [cmake options...]
# JOBS: the number of build jobs (default: the cores, as many as the memory allows).
# A new tree is built with Ninja when it is installed (scripts/deps.sh
# installs it); a tree configured before keeps the generator it has.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
dir=$1; shift
jobs=$(buildJobs)
generator=()
if [ ! -e "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi
echo "build.sh: configuring $dir $*"
cmake -S . -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
echo "build.sh: building $dir with $jobs jobs"
cmake --build "$dir" -j"$jobs"
