#!/usr/bin/env bash
# End-to-end test of "File, Print Records..." on a real X server at scale factor 2 (a 1280x1024
# screen), driven by the keyboard: before a search the command says there is none; after a
# saved search the panel PRINT RECORDS lies inside the screen, the sheet 5160 is found by its
# part number, PDF... writes the labels through the save dialog, and pdftotext reads the
# records' names from the file in the records' order, row by row across the sheet; PREVIEW
# shows the pages of the labels, then of the envelopes (one a record), each closed with Escape.
#
# Usage: print.sh TOURBOOK DATA_DIR [SCREENSHOT_DIR]
#   TOURBOOK         the program, as built
#   DATA_DIR         the data files that ship (the reference tables are taken from there)
#   SCREENSHOT_DIR   when given, pictures of the panel and the preview are saved there
# Every wait is bounded, so a window that never comes fails the test instead of hanging it.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=xhelpers.sh
source "$here/xhelpers.sh"
startSession --bus --limit 170 -- "$@"

tourbook=$(readlink -f "$1")
datadir=$(readlink -f "$2")
shots=${3:-}
[ -n "$shots" ] && mkdir -p "$shots" && shots=$(readlink -f "$shots")

for tool in pdftotext "$python"; do
    command -v "$tool" >/dev/null || {
        echo "print.sh needs $tool (scripts/deps.sh test installs it)" >&2
        exit 1
    }
done

export XDG_CONFIG_HOME=$work/config
export XDG_STATE_HOME=$work/state
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

run=$work/run
mkdir -p "$run"
cp "$datadir"/*.tbk "$run"/
# Five clubs in name order, scrambled as the program stores them; the fourth has a second
# address line and the fifth a contact.
"$python" - "$run/data.tbk" <<'PY'
import sys
lines = [
    "1*Alpha Club*1 First St**Austin*1*78701*512*555*0101*****2*",
    "1*Bravo Club*2 Second St**Boston*2*02134*617*555*0102*****2*",
    "1*Charlie Club*3 Third St**Chicago*3*60601*312*555*0103*****2*",
    "1*Delta Club*4 Fourth St*Suite 4*Denver*4*80201*303*555*0104*****2*",
    "1*Echo Club*5 Fifth St**El Paso*1*79901*915*555*0105****Eve Echo*2*",
]
data = b"\r\n".join(bytes((c + 0xFB) & 0xFF for c in l.encode("cp1252")) for l in lines)
open(sys.argv[1], "wb").write(data)
PY

# Every business type and music type; name, address and contact.
search=$run/all.tbs
printf '0\r\n3\r\n19\r\nc\r\nc\r\nc\r\nc\r\n%s\r\n131071\r\n' "$(printf '1 %.0s' {1..20})" \
    >"$search"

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

# Answers the message box over the main window with Enter; the text it showed is in $told.
answerMessage() { # what
    local box
    box=$(waitOtherWindow "$pid" Tourbook "$main" 20)
    if [ -z "$box" ]; then
        fail "no message box after $1"
        return 1
    fi
    told=$(uiTree "$pid")
    keys "$box" Return
    waitGone "$box" 10 || fail "Enter did not close the message after $1"
}

insideScreen() { # window name
    local x y width height sw sh
    read -r x y width height < <(xwininfo -id "$1" |
        awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
             /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}')
    read -r sw sh < <(xwininfo -root | awk '/Width:/ {w=$NF} /Height:/ {h=$NF} END {print w, h}')
    if [ "$x" -lt 0 ] || [ "$y" -lt 0 ] || [ $((x + width)) -gt "$sw" ] ||
        [ $((y + height)) -gt "$sh" ]; then
        fail "$2 at $x,$y (${width}x$height) reaches past the ${sw}x$sh screen"
    fi
}

(cd "$run" && QT_SCALE_FACTOR=2 exec "$tourbook") >"$work/out.txt" 2>&1 &
pid=$!
waitMain "$pid" "$work/out.txt"

note "File, Print Records... before a search"
keys "$main" alt+f p
answerMessage "Print Records before a search" &&
    { grep -qF "There is no search yet" <<<"$told" || fail "the message said: $told"; }

note "File, Open Saved Search, then File, Print Records..."
keys "$main" alt+f o
answerFileDialog "Open Saved Search" all.tbs
answerMessage "the saved search"
keys "$main" ctrl+p
panel=$(waitWindow "$pid" "PRINT RECORDS" 20)
if [ -z "$panel" ]; then
    fail "the panel PRINT RECORDS did not appear"
    exit 1
fi
insideScreen "$panel" "the panel PRINT RECORDS"
waitShown "$pid" "5 records of the last search" 10 >/dev/null ||
    fail "the panel does not tell the records: $(cat "$work/tree.txt")"

# The sheet by its part number, typed in the field that finds it (after the kinds, where the
# panel opens): another sheet first, then the field's text replaced by 5160.
keys "$panel" Tab
typeText "$panel" "l7163"
waitShown "$pid" "14 labels a sheet" 10 >/dev/null ||
    fail "typing l7163 did not choose the sheet: $(cat "$work/tree.txt")"
keys "$panel" ctrl+a
typeText "$panel" "5160"
waitShown "$pid" "30 labels a sheet" 10 >/dev/null ||
    fail "typing 5160 did not choose the sheet: $(cat "$work/tree.txt")"
shot "$panel" print-panel

keys "$panel" alt+d
answerFileDialog "Save as PDF" labels
pdf=$run/labels.pdf
# The file is there once it is whole: it is written aside and renamed.
for ((i = 0; i < 100; i++)); do
    [ -s "$pdf" ] && break
    sleep 0.1
done
if [ ! -s "$pdf" ]; then
    fail "PDF... wrote no labels.pdf: $(uiTree "$pid")"
else
    waitShown "$pid" "Wrote 1 page to $pdf." 10 >/dev/null ||
        fail "the panel does not tell the file: $(cat "$work/tree.txt")"
    [ -n "${TOURBOOK_E2E_KEEP:-}" ] && cp "$pdf" "$TOURBOOK_E2E_KEEP"/
    pdftotext -bbox "$pdf" "$work/labels.html" || fail "pdftotext cannot read labels.pdf"
    # The names' first words where they stand on the page, top to bottom and left to right:
    # the record order when the labels go row by row, three across.
    order=$("$python" - "$work/labels.html" <<'PY'
import re, sys
names = ["Alpha", "Bravo", "Charlie", "Delta", "Echo"]
found = []
for m in re.finditer(r'<word xMin="([-\d.]+)" yMin="([-\d.]+)"[^>]*>([^<]*)</word>',
                     open(sys.argv[1]).read()):
    if m.group(3) in names:
        found.append((float(m.group(2)), float(m.group(1)), m.group(3)))
# Each label centres its lines: the names of one row of labels stand within half an inch.
found.sort()
rows, start = [], None
for y, x, word in found:
    if start is None or y - start > 36:
        rows.append([])
        start = y
    rows[-1].append((x, word))
print(" ".join(w for row in rows for _, w in sorted(row)))
print(len({round(x) for row in rows for x, _ in row}), len(rows))
PY
)
    [ "$(head -n 1 <<<"$order")" = "Alpha Bravo Charlie Delta Echo" ] ||
        fail "the labels are not in the records' order: $order"
    [ "$(tail -n 1 <<<"$order")" = "3 2" ] ||
        fail "the names do not stand in three columns and two rows: $order"
    text=$(pdftotext -layout "$pdf" -)
    grep -qF "Suite 4" <<<"$text" || fail "labels.pdf lacks the second address line"
    # "Include contact" is not ticked.
    grep -qF "Eve Echo" <<<"$text" && fail "labels.pdf holds the contact"
    note "labels.pdf: $(tr -s ' \n' ' ' <<<"$text" | head -c 200)"
fi

note "PREVIEW"
keys "$panel" alt+p
preview=$(waitWindow "$pid" "Print Preview" 20)
if [ -z "$preview" ]; then
    fail "PREVIEW showed no preview"
else
    shot "$preview" print-preview
    keys "$preview" Escape
    waitGone "$preview" 10 || fail "Escape did not close the preview"
fi

note "Envelopes, PREVIEW"
keys "$panel" alt+e alt+p
preview=$(waitWindow "$pid" "Print Preview" 20)
if [ -z "$preview" ]; then
    fail "PREVIEW showed no preview of the envelopes"
else
    waitShown "$pid" "Preview of 5 pages." 10 >/dev/null ||
        fail "the panel does not tell the envelopes' pages: $(cat "$work/tree.txt")"
    shot "$preview" print-preview-envelopes
    keys "$preview" Escape
    waitGone "$preview" 10 || fail "Escape did not close the preview"
fi

keys "$panel" Escape
waitGone "$panel" 10 || fail "Escape did not close the panel"
keys "$main" alt+f x
if { waitExit "$pid" 10; [ "$exited" = 124 ]; }; then
    fail "the program did not end"
else
    pid=
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "PASS"
