#!/usr/bin/env bash
# Checks the C++ sources against the committed style: every include must
# point down the folder order (scripts/layers.sh), every tracked .cpp and
# .h must be left unchanged by clang-format (.clang-format), and clang-tidy
# (.clang-tidy) must find nothing in any source file that the build compiles,
# warnings being errors. The tidy run uses the compile commands of a build
# tree of its own, configured with clang and every optional part (tests,
# benchmarks, fuzz targets) so that each file is checked; nothing is built.
# Usage: scripts/lint.sh [layers|format|tidy]   (default all three)
# Environment: LINT_BUILD_DIR (default build-lint; a tree inside the sources is
# named build*, as every build tree here), LINT_JOBS (default nproc).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
what=${1:-all}
scripts/deps.sh lint

failed=0

# Tracked files only: the build trees and what they generate are never
# tracked, so they are left out without a list of exclusions.
mapfile -t sources < <(git ls-files -- '*.cpp' '*.h' | while read -r f; do [ -f "$f" ] && echo "$f"; done)

if [ "$what" = all ] || [ "$what" = layers ]; then
  echo "== include order: ${#sources[@]} files"
  scripts/layers.sh "${sources[@]}" || failed=1
fi

if [ "$what" = all ] || [ "$what" = format ]; then
  echo "== clang-format: ${#sources[@]} files"
  if ! clang-format --dry-run --Werror "${sources[@]}"; then
    echo "clang-format: the files above differ from .clang-format; run: cmake --build BUILD --target format"
    failed=1
  fi
fi

if [ "$what" = all ] || [ "$what" = tidy ]; then
  build=${LINT_BUILD_DIR:-build-lint}
  jobs=${LINT_JOBS:-$(nproc)}
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DTOURBOOK_TESTS=ON -DTOURBOOK_BENCH=ON -DTOURBOOK_FUZZ=ON >/dev/null
  runner=$(command -v run-clang-tidy || command -v run-clang-tidy-14)
  # Diagnostics come from the project's own headers only, never from Qt's,
  # GoogleTest's or a build tree's generated files; the folders are those
  # that hold tracked headers.
  quoted=$(printf '%s' "$root" | sed 's/[][\.*^$+?(){}|]/\\&/g')
  folders=$(printf '%s\n' "${sources[@]}" | grep '/' | cut -d/ -f1 | sort -u | paste -sd'|')
  units=$(grep -o '"file": *"[^"]*"' "$build/compile_commands.json" | grep -v "\"$root/build" | sort -u | wc -l)
  echo "== clang-tidy: $units source files, $jobs jobs"
  # The file pattern keeps the sources of the tree and leaves out every
  # build tree (generated moc and resource sources).
  if ! "$runner" -quiet -j "$jobs" -p "$build" -header-filter="^$quoted/($folders)/" \
      "^$quoted/(?!build)[^/]+/" >"$build/clang-tidy.log" 2>&1; then
    sed 's/\x1b\[[0-9;]*m//g' "$build/clang-tidy.log" | grep -E ': (warning|error):' | sort -u
    echo "clang-tidy: findings above (whole log in $build/clang-tidy.log)"
    failed=1
  fi
fi

exit $failed
