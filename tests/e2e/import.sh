#!/usr/bin/env bash
# End-to-end test of "File, Import Records..." on a real X server, driven by the keyboard: a CSV
# file chosen in the open dialog, a column whose header names no field mapped to the city in the
# import panel, IMPORT; the preview and the summary read through the desktop's accessibility
# interface (tests/e2e/uitree.py), the rejected row saved where the save dialog says; then the
# saved-search runner sees the new records in the database file. After a saved search, "File,
# Export Records..." writes them to a CSV file. At scale factor 2 the panel still lies inside the
# screen, and leaving it with Escape writes nothing.
#
# Usage: import.sh TOURBOOK TOURBOOK_EXPORT DATA_DIR [SCREENSHOT_DIR]
#   TOURBOOK         the program, as built
#   TOURBOOK_EXPORT  the saved-search runner
#   DATA_DIR         the data files that ship (reference tables and data.tbk)
#   SCREENSHOT_DIR   when given, pictures of the import panel and its messages are saved there
# The script runs on an X server and a session bus of its own (xhelpers.sh). Every wait is bounded, so a window that never comes fails the test instead of hanging it.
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
    echo "import.sh needs python3-pyatspi (scripts/deps.sh test installs it)" >&2
    exit 1
fi

export XDG_CONFIG_HOME=$work/config
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1



run=$work/run
mkdir -p "$run"
cp "$datadir"/*.tbk "$run"/

# Two clubs that pass and one whose business type does not exist. "Where" names no field: the
# panel maps it to the city.
cat >"$run/new.csv" <<'CSV'
Company,Category,Address,Where,ST,Postal Code,Telephone,Genres
Zz Import Test Club,Club,1 Test St,Testville,TN,37201,(615) 555-0199,Blues;Jazz
Zz Import Test Agency,Agency,,Testville,TN,37201,615-555-0198,Country/Bluegrass
Zz Import Bad Type,Spaceport,,Testville,TN,,,Blues
CSV

# Every business type and music type; name and address, with commas.
search=$run/all.tbs
printf '0\r\n3\r\n3\r\nc\r\nc\r\nc\r\nc\r\n%s\r\n131071\r\n' "$(printf '1 %.0s' {1..20})" \
    >"$search"

# The exported line of a business, or nothing.
exported() { # name
    "$exporter" -C "$run" "$search" 2>/dev/null | grep -F "$1" | head -n 1
}

# Answers the file dialog titled TITLE with a name in the folder it starts in.
answerFileDialog() { # title name
    local dialog
    dialog=$(waitWindow "$pid" "$1" 10)
    if [ -z "$dialog" ]; then
        fail "no file dialog \"$1\""
        return 1
    fi
    typeText "$dialog" "$2"
    keys "$dialog" Return
    waitGone "$dialog" 10 || fail "the file dialog \"$1\" did not close"
}

(cd "$run" && exec "$tourbook") >"$work/out.txt" 2>&1 &
pid=$!
waitMain "$pid" "$work/out.txt"
[ -z "$(exported "Zz Import Test")" ] || fail "the sample data already holds the test records"

note "File, Import Records...: new.csv"
keys "$main" alt+f i
answerFileDialog "Import Records" new.csv || exit 1
panel=$(waitWindow "$pid" "IMPORT RECORDS" 10)
if [ -z "$panel" ]; then
    fail "no import panel"
    exit 1
fi
shot "$panel" import-panel
tree=$(waitShown "$pid" 'Rejected: invalid business type "Spaceport"' 5) ||
    fail "the preview does not show why the third row would be rejected"
grep -qF "Where" <<<"$tree" || fail "the mapping does not show the column \"Where\""
# A screen reader names the tables.
for name in "table: Columns and fields" "table: First rows"; do
    grep -q "^ *$name\( |\|$\)" <<<"$tree" || fail "the import panel has no \"${name#*: }\" (${name%%:*})"
done
# The mapping table has the focus, its first column selected: down to "Where", then the field
# chooser, where typing picks the first field that begins so.
keys "$panel" Down Down Down Tab
typeText "$panel" "ci"
shot "$panel" import-panel-mapped
cmp -s "$datadir/data.tbk" "$run/data.tbk" || fail "the panel wrote the database before IMPORT"
# Enter is IMPORT, the default button.
keys "$panel" Return
waitGone "$panel" 20 || fail "IMPORT did not close the panel"

box=$(waitOtherWindow "$pid" Tourbook "$main" 20)
if [ -z "$box" ]; then
    fail "the import told nothing"
else
    shot "$box" import-summary
    tree=$(waitShown "$pid" "2 added, 0 updated, 1 rejected, 0 duplicates" 5) ||
        fail "the summary is not \"2 added, 0 updated, 1 rejected, 0 duplicates\": $tree"
    # Yes, the default answer: the rejected row is saved.
    keys "$box" Return
    answerFileDialog "Save Rejected Rows" rejected.csv
    grep -q "Zz Import Bad Type" "$run/rejected.csv" 2>/dev/null ||
        fail "the rejected row is not in rejected.csv"
fi

line=$(exported "Zz Import Test Club")
case "$line" in
*Testville*) note "the saved-search runner sees the new club: $line" ;;
*) fail "the saved-search runner does not see the new club in Testville: $line" ;;
esac
[ -n "$(exported "Zz Import Test Agency")" ] || fail "the saved-search runner misses the agency"
[ -z "$(exported "Zz Import Bad Type")" ] || fail "the rejected row was stored"
[ -e "$run/data.tbk.bak" ] || fail "no backup of the database beside it"

note "File, Open Saved Search, then File, Export Records... to CSV"
keys "$main" alt+f o
answerFileDialog "Open Saved Search" all.tbs
box=$(waitOtherWindow "$pid" Tourbook "$main" 20)
if [ -z "$box" ]; then
    fail "the saved search told nothing"
else
    keys "$box" Return
    waitGone "$box" || fail "OK did not close the message"
fi
keys "$main" alt+f e
expected=$("$exporter" -C "$run" "$search" --format csv 2>/dev/null)
answerFileDialog "Export Records" found.csv
# The file is complete once it holds what the runner exports.
for ((i = 0; i < 100; i++)); do
    [ "$expected" = "$(cat "$run/found.csv" 2>/dev/null)" ] && break
    sleep 0.1
done
if [ ! -s "$run/found.csv" ]; then
    fail "Export Records wrote no found.csv"
else
    head -n 1 "$run/found.csv" | grep -qi "name" || fail "found.csv has no header: $(head -n 1 "$run/found.csv")"
    grep -q "^Zz Import Test Club,1 Test St,,Testville,TN,37201" "$run/found.csv" ||
        fail "found.csv lacks the imported club: $(grep "Zz Import" "$run/found.csv")"
    [ "$expected" = "$(cat "$run/found.csv")" ] ||
        fail "found.csv differs from tourbook-export --format csv of the same search"
fi

keys "$main" alt+f x
if { waitExit "$pid" 10; [ "$exited" = 124 ]; }; then
    fail "the program did not end (a question after the import?)"
else
    pid=
fi

note "at scale factor 2 the import panel lies inside the screen, and Escape writes nothing"
cp "$run/data.tbk" "$work/before-escape.tbk"
(cd "$run" && QT_SCALE_FACTOR=2 exec "$tourbook") >"$work/out2.txt" 2>&1 &
pid=$!
main=$(waitWindow "$pid" Tourbook 60)
if [ -z "$main" ]; then
    fail "the main window did not appear at scale factor 2: $(whyNoWindow "$pid" Tourbook)"
else
    keys "$main" alt+f i
    answerFileDialog "Import Records" new.csv
    panel=$(waitWindow "$pid" "IMPORT RECORDS" 10)
    if [ -z "$panel" ]; then
        fail "no import panel at scale factor 2"
    else
        shot "$panel" import-panel-scale-2
        read -r x y width height < <(xwininfo -id "$panel" |
            awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                 /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}')
        read -r sw sh < <(xwininfo -root | awk '/Width:/ {w=$NF} /Height:/ {h=$NF} END {print w, h}')
        if [ "$x" -lt 0 ] || [ "$y" -lt 0 ] || [ $((x + width)) -gt "$sw" ] ||
            [ $((y + height)) -gt "$sh" ]; then
            fail "the import panel at $x,$y (${width}x$height) reaches past the ${sw}x$sh screen"
        fi
        keys "$panel" Escape
        waitGone "$panel" 10 || fail "Escape did not close the import panel"
    fi
    cmp -s "$work/before-escape.tbk" "$run/data.tbk" || fail "leaving the import panel wrote the database"
    keys "$main" alt+f x
    if { waitExit "$pid" 10; [ "$exited" = 124 ]; }; then
        fail "the program did not end at scale factor 2"
    else
        pid=
    fi
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "PASS"
