#!/usr/bin/env bash
# End-to-end test of a whole search driven by the keyboard alone, on a real X server: from the
# menu's "New Search" through every panel of the wizard to "GO!", with Tab between controls,
# Space to tick and press, Enter for "NEXT PANEL" and "GO!", and arrow keys in a drop-down
# list. The clipboard is read back with xclip and compared with what the saved-search runner
# exports for the same search.
#
# Usage: wizard_keyboard.sh TOURBOOK TOURBOOK_EXPORT DATA_DIR [SCREENSHOT_DIR]
#   TOURBOOK         the program, as built
#   TOURBOOK_EXPORT  the saved-search runner
#   DATA_DIR         the data files that ship (reference tables and data.tbk)
#   SCREENSHOT_DIR   when given, a picture of every panel is saved there
# The script runs on an X server of its own (xhelpers.sh). Every wait is
# bounded, so a panel that never comes fails the test instead of hanging it.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=xhelpers.sh
source "$here/xhelpers.sh"
startSession --limit 170 -- "$@"

tourbook=$(readlink -f "$1")
exporter=$(readlink -f "$2")
datadir=$(readlink -f "$3")
shots=${4:-}
[ -n "$shots" ] && mkdir -p "$shots" && shots=$(readlink -f "$shots")








# Waits for a panel (TITLE is a regular expression) and prints its window; fails when it does
# not come, and the caller then ends the test, since every later step needs the panel.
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

run=$work/run
mkdir -p "$run"
cp "$datadir"/*.tbk "$run"/
(cd "$run" && exec "$tourbook") >"$work/out.txt" 2>&1 &
pid=$!
waitMain "$pid" "$work/out.txt"
# Something else on the clipboard, so that a search that copies nothing is seen.
printf 'before the search' | xclip -selection clipboard -i

note "File, New Search: every business type"
keys "$main" alt+f n
w=$(panel "New Search: Business Types" types-panel) || exit 1
keys "$w" Tab space Tab Tab
shot "$w" types-panel-all-selected
keys "$w" Return

note "music types: Pop/Top 40"
w=$(panel "Set Music Type\\(s\\)" music-types-panel) || exit 1
keys "$w" space
shot "$w" music-types-panel-ticked
keys "$w" Return

note "select by region, state, city and name"
w=$(panel "Search: Select By" select-by-panel) || exit 1
keys "$w" space Tab space Tab space Tab space
shot "$w" select-by-panel-ticked
keys "$w" Return

# Each location panel: "Select All", then "NEXT PANEL" from the selected list.
for stage in "Regions:region-panel" "States:state-panel" "Cities:city-panel" \
    "Names:name-panel"; do
    title="Search: ${stage%%:*}"
    note "$title: Select All"
    w=$(panel "$title" "${stage#*:}") || exit 1
    keys "$w" Tab space Tab Tab
    shot "$w" "${stage#*:}-all-selected"
    keys "$w" Return
    waitGone "$w" 1 && fail "\"NEXT PANEL\" closed the panel \"$title\""
done

note "include name and address, a tab after the name; GO!"
w=$(panel "Search: What to Include" include-panel) || exit 1
keys "$w" space Tab Down Down Tab space
shot "$w" include-panel-ticked
keys "$w" Return
box=$(waitOtherWindow "$pid" Tourbook "$main" 60)
if [ -z "$box" ]; then
    fail "no message after GO!"
    exit 1
fi
shot "$box" copied-message
keys "$box" Return
waitGone "$box" || fail "Enter did not close the message"
waitGone "$w" 5 || fail "the include panel stayed open after the search"
for title in "New Search: Business Types" "Search: Select By" "Search: Regions" \
    "Search: Names"; do
    xdotool search --all --onlyvisible --pid "$pid" --name "^$title\$" >/dev/null 2>&1 &&
        fail "the panel \"$title\" stayed open after the search"
done

# The same search as a saved search: every business type, Pop/Top 40, every state (the
# region, city and name panels with every item chosen keep every record that has a state),
# name and address with a tab after the name.
search=$run/keyboard.tbs
printf '0\r\n11\r\n3\r\nt\r\nc\r\nc\r\nc\r\n%s\r\n1\r\n%s\r\n' \
    "$(printf '1 %.0s' {1..20})" "$(printf '1 %.0s' {1..51})" >"$search"
"$exporter" -C "$run" "$search" >"$work/expected.txt" 2>"$work/export-message.txt" ||
    fail "the saved-search runner failed"
timeout 5 xclip -o -selection clipboard -t UTF8_STRING >"$work/clipboard.txt" 2>/dev/null
count=$(grep -o '[0-9]*' "$work/export-message.txt" | head -n 1)
if [ "${count:-0}" -lt 1 ]; then
    fail "the search matches no record in the sample data"
elif ! cmp -s "$work/expected.txt" "$work/clipboard.txt"; then
    fail "the clipboard differs from the expected export ($count records)"
    diff "$work/expected.txt" "$work/clipboard.txt" | head -n 10 >&2
else
    note "the clipboard holds the $count records expected"
fi

keys "$main" alt+f x
{ waitExit "$pid" 10; [ "$exited" = 124 ]; } && fail "File, Exit did not end the program"
pid=

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "PASS"
