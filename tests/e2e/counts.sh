#!/usr/bin/env bash
# End-to-end test of the record counts of the search panels on a real X server, over the data
# that ships: a search from "New Search" through every panel, the count line of each read
# through the desktop's accessibility interface (tests/e2e/counts.py) and checked against the
# panel before it, the counts beside the entries and the music type boxes seen, the music
# types line following the ticks, a back step
# that shows the counts of before again, and "GO!" copying as many records as the last line
# says.
#
# Usage: counts.sh TOURBOOK DATA_DIR [SCREENSHOT_DIR]
#   TOURBOOK        the program, as built
#   DATA_DIR        the data files that ship (reference tables and data.tbk)
#   SCREENSHOT_DIR  when given, a picture of every panel is saved there
# The script runs on an X server and a session bus of its own (xhelpers.sh). Every wait is bounded, so a panel that never comes fails the test instead of
# hanging it.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=xhelpers.sh
source "$here/xhelpers.sh"
startSession --bus --limit 170 -- "$@"

tourbook=$(readlink -f "$1")
datadir=$(readlink -f "$2")
shots=${3:-}
[ -n "$shots" ] && mkdir -p "$shots" && shots=$(readlink -f "$shots")

python=/usr/bin/python3
if ! "$python" -c 'import pyatspi' 2>/dev/null; then
    echo "counts.sh needs python3-pyatspi (scripts/deps.sh test installs it)" >&2
    exit 1
fi

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# The settings of a run of its own: the counts are on, as after an installation.
export XDG_CONFIG_HOME=$work/config


# What the program shows now, with the counts of list entries after " # ".
TREE_SCRIPT=counts.py

# The lines the window titled TITLE shows, from the tree.
windowLines() { # title
    uiTree "$pid" | awk -v t="dialog: $1" '/^dialog: / { inside = ($0 == t) } inside'
}

# The count line of the panel titled TITLE ("12 of 2,000 records..."), waiting for it, and
# when PATTERN (an extended expression) is given, for a line that matches it: the counts of
# a change are made while the panel goes on.
countLine() { # title [pattern]
    local deadline=$((SECONDS + 20)) line
    while :; do
        line=$(windowLines "$1" | sed -n 's/^ *label: \([0-9,]* of [0-9,]* records.*\)$/\1/p' |
            head -n 1)
        [ -n "$line" ] && grep -qE -- "${2:-.}" <<<"$line" && echo "$line" && return 0
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.2
    done
}

# The numbers of a count line: selected, all and, on a list picker, what the chosen keep.
selectedOf() { sed -n 's/^\([0-9,]*\) of .*/\1/p' <<<"$1" | tr -d ,; }
allOf() { sed -n 's/^[0-9,]* of \([0-9,]*\) records.*/\1/p' <<<"$1" | tr -d ,; }
chosenOf() { sed -n 's/.*; chosen: \([0-9,]*\)$/\1/p' <<<"$1" | tr -d ,; }

panel() { # title shot-name
    local w
    w=$(waitWindow "$pid" "$1" 30)
    if [ -z "$w" ]; then
        echo "FAIL: the panel \"$1\" did not appear" >&2
        return 1
    fi
    shot "$w" "$2"
    echo "$w"
}

# Checks the line of a panel: the records selected and all records.
expectLine() { # title line selected [chosen]
    local what="the line of \"$1\" ($2)"
    [ "$(allOf "$2")" = "$all" ] || fail "$what does not count $all records in all"
    [ "$(selectedOf "$2")" = "$3" ] || fail "$what does not say $3 records are selected"
    if [ $# -ge 4 ]; then
        [ "$(chosenOf "$2")" = "$4" ] || fail "$what does not say the chosen keep $4"
    fi
}

# Checks that the entries of a list picker's lists carry counts, none more than selected.
expectEntryCounts() { # title selected
    local counts
    counts=$(windowLines "$1" | sed -n 's/^ *list item: .* # \([0-9,]*\)$/\1/p' | tr -d ,)
    if [ -z "$counts" ]; then
        fail "the entries of \"$1\" show no counts"
        return
    fi
    local c
    for c in $counts; do
        [ "$c" -le "$2" ] || fail "an entry of \"$1\" keeps $c of $2 records"
    done
}

run=$work/run
mkdir -p "$run"
cp "$datadir"/*.tbk "$run"/
(cd "$run" && exec "$tourbook") >"$work/out.txt" 2>&1 &
pid=$!
waitMain "$pid" "$work/out.txt"
# Every record, as the status line counts them.
all=$(uiTree "$pid" | sed -n 's/^ *label: \([0-9,]*\) records .*/\1/p' | head -n 1 | tr -d ,)
if [ -z "$all" ]; then
    fail "the status line shows no number of records"
    exit 1
fi
note "$all records"

note "New Search: every business type"
keys "$main" alt+f n
title="New Search: Business Types"
w=$(panel "$title" counts-types) || exit 1
line=$(countLine "$title") || fail "no count line on \"$title\""
expectLine "$title" "$line" "$all" 0
expectEntryCounts "$title" "$all"
keys "$w" Tab space Tab Tab
line=$(countLine "$title" "chosen: [1-9]")
shot "$w" counts-types-all-selected
typed=$(chosenOf "$line")
[ "${typed:-0}" -gt 0 ] && [ "$typed" -le "$all" ] || fail "the chosen types keep ${typed:-no} records"
keys "$w" Return

note "music types: Pop/Top 40"
title="Set Music Type\\(s\\)"
w=$(panel "$title" counts-music-types) || exit 1
line=$(countLine "Set Music Type(s)") || fail "no count line on the music types panel"
expectLine "music types" "$line" "$typed"
# The number beside each box, a label of its own (shortened where room is short, its
# description in full), and the box's description.
music=$(windowLines "Set Music Type(s)")
numbers=$(grep -c '^ *label: [0-9][0-9.,kMG]* # [0-9,]*$' <<<"$music")
[ "$numbers" -eq 17 ] || fail "the music types panel shows $numbers numbers beside its boxes, not 17"
pop=$(sed -n 's|^ *check box: Pop/Top 40 # \([0-9,]*\)$|\1|p' <<<"$music" | tr -d ,)
[ -n "$pop" ] || fail "the box \"Pop/Top 40\" has no count"
# The line follows the ticks: none ticked keeps nothing, "Pop/Top 40" keeps its records.
[ "$(chosenOf "$line")" = 0 ] || fail "the music types line says no box keeps $(chosenOf "$line")"
keys "$w" space
line=$(countLine "Set Music Type(s)" "chosen: [1-9]")
[ "$(chosenOf "$line")" = "$pop" ] ||
    fail "with \"Pop/Top 40\" ticked the line ($line) does not say its $pop records are kept"
keys "$w" Return

note "select by region, state, city and name"
title="Search: Select By"
w=$(panel "$title" counts-select-by) || exit 1
line=$(countLine "$title") || fail "no count line on \"$title\""
expectLine "$title" "$line" "$pop"
keys "$w" space Tab space Tab space Tab space Return

# Each location panel: the line counts what the panel before kept; "Select All", then "NEXT
# PANEL" from the selected list.
selected=$pop
for stage in "Regions:counts-region" "States:counts-state" "Cities:counts-city" \
    "Names:counts-name"; do
    title="Search: ${stage%%:*}"
    note "$title: Select All"
    w=$(panel "$title" "${stage#*:}") || exit 1
    line=$(countLine "$title") || fail "no count line on \"$title\""
    expectLine "$title" "$line" "$selected" 0
    expectEntryCounts "$title" "$selected"
    if [ "$title" = "Search: Names" ]; then
        # Back to the city panel, which counts the same records again, then on again.
        keys "$w" Tab Tab Tab Tab space
        waitGone "$w" 5 || fail "\"PREV. PANEL\" did not close \"$title\""
        city=$(countLine "Search: Cities")
        expectLine "the city panel after going back" "$city" "$cityLine" "$cityLine"
        keys "$(waitWindow "$pid" "Search: Cities" 5)" Return
        w=$(panel "$title" "${stage#*:}-again") || exit 1
        [ "$(countLine "$title")" = "$line" ] || fail "\"$title\" opened again counts otherwise"
    fi
    keys "$w" Tab space Tab Tab
    line=$(countLine "$title" "chosen: [1-9]")
    shot "$w" "${stage#*:}-all-selected"
    kept=$(chosenOf "$line")
    [ "${kept:-0}" -gt 0 ] && [ "$kept" -le "$selected" ] ||
        fail "the chosen entries of \"$title\" keep ${kept:-no} of $selected records"
    [ "$title" = "Search: Cities" ] && cityLine=$selected
    selected=$kept
    keys "$w" Return
    waitGone "$w" 1 && fail "\"NEXT PANEL\" closed the panel \"$title\""
done

note "include the names; GO!"
title="Search: What to Include"
w=$(panel "$title" counts-include) || exit 1
line=$(countLine "$title") || fail "no count line on \"$title\""
expectLine "$title" "$line" "$selected"
keys "$w" space Return
box=$(waitOtherWindow "$pid" Tourbook "$main" 60)
if [ -z "$box" ]; then
    fail "no message after GO!"
    exit 1
fi
shot "$box" counts-copied-message
uiTree "$pid" | grep -qF "Copied $selected records to clipboard." ||
    fail "GO! did not copy the $selected records the line counts"
keys "$box" Return
waitGone "$box" || fail "Enter did not close the message"

keys "$main" alt+f x
{ waitExit "$pid" 10; [ "$exited" = 124 ]; } && fail "File, Exit did not end the program"
pid=

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "PASS"
