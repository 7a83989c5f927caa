#!/usr/bin/env bash
# End-to-end test of the panel DUPLICATES on a real X server at scale factor 2 (a 1280x1024
# screen), driven by the keyboard: "Edit, Find Duplicates..." on a small database with one
# pair of duplicates, the panel inside the screen, the contact taken from the second record,
# MERGE, CLOSE pressed by name; then File, Exit answered Yes writes the file, and the
# saved-search runner sees one merged record with the second record's contact.
#
# Usage: duplicates.sh TOURBOOK TOURBOOK_EXPORT DATA_DIR [SCREENSHOT_DIR]
#   TOURBOOK         the program, as built
#   TOURBOOK_EXPORT  the saved-search runner
#   DATA_DIR         the data files that ship (the reference tables are taken from there)
#   SCREENSHOT_DIR   when given, pictures of the panel are saved there
# Every wait is bounded, so a window that never comes fails the test instead of hanging it.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=xhelpers.sh
source "$here/xhelpers.sh"
startSession --bus --limit 170 -- "$@"

tourbook=$(readlink -f "$1")
exporter=$(readlink -f "$2")
datadir=$(readlink -f "$3")
shots=${4:-}
[ -n "$shots" ] && mkdir -p "$shots" && shots=$(readlink -f "$shots")

python=/usr/bin/python3
if ! "$python" -c 'import pyatspi' 2>/dev/null; then
    echo "duplicates.sh needs python3-pyatspi (scripts/deps.sh test installs it)" >&2
    exit 1
fi

export XDG_CONFIG_HOME=$work/config
export XDG_STATE_HOME=$work/state
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

run=$work/run
mkdir -p "$run"
cp "$datadir"/*.tbk "$run"/
# Two records of one club, typed twice, and one other; scrambled as the program stores them.
"$python" - "$run/data.tbk" <<'PY'
import sys
lines = [
    "1*Zz Blue Note*3 Pine St**Austin*1*78701*512*555*0103****Cy First*2*",
    "1*Zz Blue Note, The*3 Pine Street*Rear*Austin*1*78701*512*556*0199*512*555*0103*Di Second*4*",
    "1*Zz Other Club*9 Elm St**Dallas*1*75201*214*556*0100****Ed Third*1*",
]
data = b"\r\n".join(bytes((c + 0xFB) & 0xFF for c in l.encode("cp1252")) for l in lines)
open(sys.argv[1], "wb").write(data)
PY

# Every business type and music type; name and contact, a tab between them.
search=$run/all.tbs
printf '0\r\n3\r\n17\r\nt\r\nc\r\nc\r\nc\r\n%s\r\n131071\r\n' "$(printf '1 %.0s' {1..20})" \
    >"$search"

press() { # pid button
    timeout 20 "$python" "$here/press.py" "$1" "$2" || fail "no button \"$2\" to press"
}

(cd "$run" && QT_SCALE_FACTOR=2 exec "$tourbook") >"$work/out.txt" 2>&1 &
pid=$!
waitMain "$pid" "$work/out.txt"

keys "$main" alt+e f
panel=$(waitWindow "$pid" DUPLICATES 30)
if [ -z "$panel" ]; then
    fail "the panel DUPLICATES did not appear"
    exit 1
fi
shot "$panel" duplicates-opened
read -r x y width height < <(xwininfo -id "$panel" |
    awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
         /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}')
read -r sw sh < <(xwininfo -root | awk '/Width:/ {w=$NF} /Height:/ {h=$NF} END {print w, h}')
if [ "$x" -lt 0 ] || [ "$y" -lt 0 ] || [ $((x + width)) -gt "$sw" ] ||
    [ $((y + height)) -gt "$sh" ]; then
    fail "the panel at $x,$y (${width}x$height) reaches past the ${sw}x$sh screen"
fi
waitShown "$pid" "Group 1 of 1." 10 >/dev/null || fail "the panel does not show the group"

# From the groups to the fields, down to the contact (the tenth field), then past the record
# kept to the record the value comes from: the second.
keys "$panel" Tab Down Down Down Down Down Down Down Down Down Tab Tab Down
shot "$panel" duplicates-contact-chosen
keys "$panel" alt+m
waitShown "$pid" "Merged 2 records into Zz Blue Note." 10 >/dev/null ||
    fail "MERGE did not merge the group: $(cat "$work/tree.txt")"
before=$("$exporter" -C "$run" "$search" 2>/dev/null)
case "$before" in
*"Zz Blue Note, The"*) note "the file is not written by MERGE" ;;
*) fail "MERGE wrote the file: $before" ;;
esac
press "$pid" CLOSE
waitGone "$panel" 10 || fail "CLOSE did not close the panel"

keys "$main" alt+f x
box=$(waitOtherWindow "$pid" Tourbook "$main" 20)
if [ -z "$box" ]; then
    fail "Exit asked nothing"
else
    # Yes is the default answer.
    keys "$box" Return
fi
if { waitExit "$pid" 10; [ "$exited" = 124 ]; }; then
    fail "the program did not end"
else
    pid=
fi

after=$("$exporter" -C "$run" "$search" 2>/dev/null)
expected=$(printf 'Zz Blue Note\tDi Second\nZz Other Club\tEd Third')
if [ "$(printf '%s' "$after" | tr -d '\r')" = "$expected" ]; then
    note "the export shows the merged record with the second record's contact"
else
    fail "the export after Exit: $(printf '%s' "$after" | od -c | head -n 5)"
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "PASS"
