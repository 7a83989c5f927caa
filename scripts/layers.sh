#!/usr/bin/env bash
# Checks that includes point down the folder order: a folder includes only
# the folders before it in kLayers (and itself). tests/, bench/ and fuzz/
# may include anything. A Qt header counts as the windowing layer's
# (platform/), so the folders beneath it stay free of Qt. Prints each
# include that breaks the order and fails when there is one.
# Usage: scripts/layers.sh [file...]   (default: every tracked .cpp and .h)
set -euo pipefail
cd "$(dirname "$0")/.."

# The order, from the bottom up; formats/ stands between search/ and
# platform/ whether or not it exists yet.
kLayers=(base datastore search formats platform bwcc resources wizard editor shell setup tools)

files=("$@")
if [ ${#files[@]} -eq 0 ]; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
fi

layers=$(printf '%s ' "${kLayers[@]}")
status=0
for f in "${files[@]}"; do
  [ -f "$f" ] && printf '%s\n' "$f"
done | while read -r f; do
  awk -v file="$f" -v layers="$layers" '
    BEGIN {
      n = split(layers, order, " ")
      for (i = 1; i <= n; i++) rank[order[i]] = i
      split(file, parts, "/")
      own = parts[1]
      if (!(own in rank) || index(file, "/") == 0) exit
    }
    /^[ \t]*#[ \t]*include[ \t]*["<]/ {
      line = $0
      sub(/^[ \t]*#[ \t]*include[ \t]*/, "", line)
      target = ""
      if (line ~ /^"/) {
        name = substr(line, 2)
        sub(/".*/, "", name)
        if (index(name, "/") == 0) next
        split(name, t, "/")
        target = t[1]
        if (!(target in rank)) next
      } else {
        name = substr(line, 2)
        sub(/>.*/, "", name)
        split(name, t, "/")
        if (index(name, "/") > 0 && (t[1] in rank)) {
          target = t[1]
        } else if (name ~ /^Q[A-Za-z0-9_]*(\/|$)/) {
          # Qt: <QWidget>, <QtCore/qstring.h> and the like.
          target = "platform"
        } else {
          next
        }
      }
      if (rank[target] > rank[own])
        printf "%s:%d: includes %s, of %s/, which stands above %s/\n", file, FNR, name, target, own
    }' "$f"
done >"${TMPDIR:-/tmp}/layers.$$" || status=1
if [ -s "${TMPDIR:-/tmp}/layers.$$" ]; then
  cat "${TMPDIR:-/tmp}/layers.$$"
  echo "layers: the includes above break the order ${kLayers[*]}; a folder includes only those before it"
  status=1
fi
rm -f "${TMPDIR:-/tmp}/layers.$$"
exit $status
