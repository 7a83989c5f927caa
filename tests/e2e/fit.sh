#!/usr/bin/env bash
# End-to-end test of what a person meets in the windows, at a scale factor, read through the
# desktop's accessibility interface (tests/e2e/uitree.py for names, tests/e2e/extents.py for
# places): the main window a frame with its picture and a status line that spans the window's
# bottom when the window is made larger; the controls of the search panels and the editor
# named by their labels; every push button inside its window and, on a list picker, inside the
# span of its frames; lists that show whole rows; the counts beside the music type boxes clear
# of the boxes; the File menu's recent searches, one run and one whose file is gone.
#
# Usage: fit.sh TOURBOOK DATA_DIR [SCALE] [SCREENSHOT_DIR]
#   TOURBOOK        the program, as built
#   DATA_DIR        the data files that ship (reference tables and data.tbk)
#   SCALE           Qt's scale factor (default 1)
#   SCREENSHOT_DIR  when given, a picture of the screen at every step is saved there
set -uo pipefail
# The last command of a pipe runs in the script's shell, so that failLines counts.
shopt -s lastpipe

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=xhelpers.sh
source "$here/xhelpers.sh"
startSession --bus --limit 170 -- "$@"

tourbook=$(readlink -f "$1")
datadir=$(readlink -f "$2")
scale=${3:-1}
shots=${4:-}
[ -n "$shots" ] && mkdir -p "$shots" && shots=$(readlink -f "$shots")

python=/usr/bin/python3
if ! "$python" -c 'import pyatspi' 2>/dev/null; then
    echo "fit.sh needs python3-pyatspi (scripts/deps.sh test installs it)" >&2
    exit 1
fi

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export QT_SCALE_FACTOR=$scale
# The settings of a run of its own, with the counts on.
export XDG_CONFIG_HOME=$work/config

# Counts each "FAIL: ..." line on standard input as a failure.
failLines() {
    local line
    while read -r line; do
        fail "${line#FAIL: }"
    done
}

screen() { # name
    [ -n "$shots" ] && import -window root "$shots/fit-$1-scale$scale.png" 2>/dev/null
}

# The places of what the program shows: "role: name @ x y width height".
places() { TREE_SCRIPT=extents.py uiTree "$pid"; }

# The lines of the window whose line (unindented) is LINE, from a tree on standard input.
windowOf() { # line
    awk -v t="$1" '/^[a-z]/ { inside = (index($0, t) == 1) } inside'
}

# Checks every push button of the window lies inside it, and, with FRAMES, inside the span
# from the leftmost to the rightmost frame.
expectButtonsInside() { # what [frames]
    awk -v what="$1" -v frames="${2:-}" '
        function right(a) { return a[3] + a[5] }
        { n = split($0, f, " @ "); if (n < 2) next; split(f[2], a, " ") }
        NR == 1 { wl = a[1]; wt = a[2]; wr = a[1] + a[3]; wb = a[2] + a[4]; next }
        /^ *frame: / { if (fl == "" || a[1] < fl) fl = a[1]; if (a[1] + a[3] > fr) fr = a[1] + a[3] }
        /^ *push button: / {
            name = f[1]; sub(/^ *push button: /, "", name)
            if (a[1] < wl || a[2] < wt || a[1] + a[3] > wr || a[2] + a[4] > wb)
                print "FAIL: " what ": \"" name "\" lies outside its window"
            buttons[name] = a[1] " " a[1] + a[3]
        }
        END {
            if (frames == "") exit
            for (name in buttons) {
                split(buttons[name], b, " ")
                if (b[1] < fl || b[2] > fr)
                    print "FAIL: " what ": \"" name "\" sticks out of the frames (" b[1] "-" b[2] " past " fl "-" fr ")"
            }
        }'
}

# Checks that the rows a list shows are whole: a row that begins inside the list ends inside.
expectWholeRows() { # what list-name
    local tree
    tree=$(TREE_SCRIPT=extents.py uiTree "$pid")
    grep -q "^ *list: $2 @ .* rows [1-9]" <<<"$tree" || {
        fail "$1: the list \"$2\" shows no rows"
        return
    }
    grep -q "^ *list: $2 @ .*cut" <<<"$tree" && fail "$1: the list \"$2\" cuts a row: $(grep "list: $2 @" <<<"$tree")"
}

run=$work/run
mkdir -p "$run" "$XDG_CONFIG_HOME/Tourbook"
cp "$datadir"/*.tbk "$datadir/samples/clubs-rock.tbs" "$run"/
# Two recent searches, the second of a file that is gone.
printf '[File]\nrecentSearches=%s, %s\n' "$run/clubs-rock.tbs" "$run/gone.tbs" \
    >"$XDG_CONFIG_HOME/Tourbook/Tourbook.conf"
(cd "$run" && exec "$tourbook") >"$work/out.txt" 2>&1 &
pid=$!
waitMain "$pid" "$work/out.txt"

note "the main window at scale $scale"
tree=$(uiTree "$pid")
grep -qx "frame: Tourbook" <<<"$tree" || fail "the main window is not a frame named Tourbook: $(head -n 1 <<<"$tree")"
grep -qx "    image: Tourbook" <<<"$tree" || fail "the main window's picture is not an image named Tourbook"
screen main
before=$(places | grep "image: Tourbook")
# Places are in the desktop's pixels, which the scale factor makes larger than the screen's.
width=$(places | grep "^frame: Tourbook @" | awk '{print $(NF-1)}')
xdotool windowsize "$main" $((width * scale + 300)) $((width * scale + 200))
deadline=$((SECONDS + 10))
while :; do
    frame=$(places | grep "^frame: Tourbook @")
    [ "$(awk '{print $(NF-1)}' <<<"$frame")" -gt "$width" ] && break
    [ "$SECONDS" -lt "$deadline" ] || break
    sleep 0.2
done
sleep 0.5
screen main-larger
tree=$(places)
frame=$(grep "^frame: Tourbook @" <<<"$tree")
bar=$(grep "^  status bar: " <<<"$tree")
read -r fx fy fw fh <<<"${frame##* @ }"
read -r bx by bw bh <<<"${bar##* @ }"
[ "$fw" -gt "$width" ] || fail "the main window did not grow: $frame"
[ "$bx" -eq "$fx" ] && [ "$bw" -eq "$fw" ] || fail "the status line does not span the larger window: $bar in $frame"
[ $((by + bh)) -eq $((fy + fh)) ] || fail "the status line is not at the window's bottom: $bar in $frame"
[ "$(grep "image: Tourbook" <<<"$tree")" = "$before" ] || fail "the picture moved: $before, then $(grep "image: Tourbook" <<<"$tree")"

note "New Search: the business types panel"
keys "$main" alt+f n
w=$(waitWindow "$pid" "New Search: Business Types" 30) || { fail "the business types panel did not appear"; exit 1; }
waitShown "$pid" "list item: " 20 >/dev/null
tree=$(uiTree "$pid" | windowOf "dialog: New Search: Business Types")
grep -q "^ *list: Business Types$" <<<"$tree" || fail "the available list is not named \"Business Types\""
grep -q "^ *list: Selected List$" <<<"$tree" || fail "the selected list is not named \"Selected List\""
screen types
places | windowOf "dialog: New Search: Business Types" | expectButtonsInside "the business types panel" frames | failLines
expectWholeRows "the business types panel" "Business Types"
keys "$w" Tab space Tab Tab
deadline=$((SECONDS + 20))
until places | grep -q "list: Selected List @ .* rows [1-9]"; do
    [ "$SECONDS" -lt "$deadline" ] || break
    sleep 0.2
done
expectWholeRows "the business types panel, all chosen" "Selected List"
keys "$w" Return

note "the music types panel"
w=$(waitWindow "$pid" "Set Music Type\\(s\\)" 30) || { fail "the music types panel did not appear"; exit 1; }
waitShown "$pid" "chosen: 0" 20 >/dev/null
screen music-types
tree=$(places | windowOf "dialog: Set Music Type(s)")
expectButtonsInside "the music types panel" <<<"$tree" | failLines
# Each count lies clear of every box: it begins right of the text beside it.
awk '
    { n = split($0, f, " @ "); if (n < 2) next; split(f[2], a, " ") }
    /^ *check box: / { nb++; bl[nb] = a[1]; bt[nb] = a[2]; br[nb] = a[1] + a[3]; bb[nb] = a[2] + a[4]; bn[nb] = f[1] }
    /^ *label: [0-9][0-9.,kMG]* @/ { nl++; ll[nl] = a[1]; lt[nl] = a[2]; lr[nl] = a[1] + a[3]; lb[nl] = a[2] + a[4]; ln[nl] = f[1] }
    END {
        if (nl != 17) print "FAIL: the music types panel shows " nl " counts, not 17"
        for (i = 1; i <= nl; i++)
            for (j = 1; j <= nb; j++)
                if (ll[i] < br[j] && lr[i] > bl[j] && lt[i] < bb[j] && lb[i] > bt[j])
                    print "FAIL: the count" substr(ln[i], index(ln[i], ":") + 1) " overlaps" substr(bn[j], index(bn[j], ":") + 1)
    }' <<<"$tree" | failLines
# "Pop/Top 40", then OK.
keys "$w" space Return

note "back to the main window"
w=$(waitWindow "$pid" "Search: Select By" 30) || { fail "the select-by panel did not appear"; exit 1; }
"$python" "$here/press.py" "$pid" "PREV. PANEL" || fail "no PREV. PANEL on the select-by panel"
waitGone "$w" 10 || fail "PREV. PANEL did not close the select-by panel"
"$python" "$here/press.py" "$pid" "CANCEL SEARCH" || fail "no CANCEL SEARCH on the business types panel"

note "the editor"
keys "$main" ctrl+e
w=$(waitWindow "$pid" "EDIT/ADD ENTRY" 30) || { fail "the editor did not appear"; exit 1; }
waitShown "$pid" "push button: SAVE" 20 >/dev/null
screen editor
tree=$(uiTree "$pid" | windowOf "dialog: EDIT/ADD ENTRY")
for name in "Name" "Address" "Address (second line)" "City" "State" "ZIP" "Phone area code" \
    "Phone exchange" "Phone line number" "Fax area code" "Fax exchange" "Fax line number" "Contact"; do
    awk -v want="text: $name" '{ sub(/^ */, ""); sub(/ \| .*$/, "") } $0 == want { found = 1 }
        END { exit !found }' <<<"$tree" || fail "the editor has no field named \"$name\""
done
grep -q "^ *combo box: Business type$" <<<"$tree" || fail "the editor's business type box is not named \"Business type\""
unnamed=$(grep -cE "^ *(text|list|combo box|table): *(\|.*)?$" <<<"$(sed '/^ *combo box: /{n;d}' <<<"$tree")")
[ "$unnamed" -eq 0 ] || fail "the editor has $unnamed controls without a name"
places | windowOf "dialog: EDIT/ADD ENTRY" | expectButtonsInside "the editor" | failLines

keys "$w" Escape
"$python" "$here/press.py" "$pid" "CLOSE" || fail "no CLOSE on the editor"
waitGone "$w" 10 || fail "CLOSE did not close the editor"

note "the recent searches"
tree=$(uiTree "$pid" --all)
grep -q "menu item: 1 clubs-rock.tbs" <<<"$tree" && grep -q "menu item: 2 gone.tbs" <<<"$tree" ||
    fail "the File menu does not list the recent searches: $(grep "menu item" <<<"$tree" | tr '\n' ' ')"
keys "$main" alt+f 1
box=$(waitOtherWindow "$pid" Tourbook "$main" 30) || fail "the recent search showed no message"
if [ -n "$box" ]; then
    waitShown "$pid" "records to clipboard" 10 >/dev/null || fail "the recent search did not run"
    keys "$box" Return
    waitGone "$box" || fail "Enter did not close the message"
fi
keys "$main" alt+f 2
box=$(waitOtherWindow "$pid" Tourbook "$main" 30) || fail "the gone search showed no message"
if [ -n "$box" ]; then
    waitShown "$pid" "is no longer there" 10 >/dev/null || fail "the gone search was not told"
    screen recent-gone
    keys "$box" Return
    waitGone "$box" || fail "Enter did not close the message"
fi
tree=$(uiTree "$pid" --all)
grep -q "menu item: 2 gone.tbs" <<<"$tree" && fail "the gone search is still listed"
grep -q "menu item: 1 clubs-rock.tbs" <<<"$tree" || fail "the search that ran is no longer first"

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "fit at scale $scale: OK"
