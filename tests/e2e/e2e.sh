#!/usr/bin/env bash
# End-to-end test of the windowed program on a real X server: the program is driven with
# xdotool as a user drives it, the clipboard is read back with xclip, and what the windows
# say is read through the desktop's accessibility interface (tests/e2e/uitree.py).
#
# Usage: e2e.sh TOURBOOK TOURBOOK_EXPORT DATA_DIR [SCREENSHOT_DIR]
#   TOURBOOK         the program, as built (its custom-control library beside it or in
#                    ../lib/tourbook)
#   TOURBOOK_EXPORT  the saved-search runner, whose output is the expected clipboard text
#   DATA_DIR         the data files that ship (reference tables, data.tbk, samples/*.tbs)
#   SCREENSHOT_DIR   when given, pictures of the windows are saved there
# The script runs on an X server and a session bus of its own (xhelpers.sh). Every wait is on
# the program's state and bounded, so a window that never comes fails the test instead of
# hanging it.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
if ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
    echo "e2e.sh needs python3-pyatspi (scripts/deps.sh test installs it)" >&2
    exit 1
fi
# shellcheck source=xhelpers.sh
source "$here/xhelpers.sh"
startSession --bus --limit 170 -- "$@"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export XDG_CONFIG_HOME=$work/config

tourbook=$(readlink -f "$1")
exporter=$(readlink -f "$2")
datadir=$(readlink -f "$3")
shots=${4:-}
[ -n "$shots" ] && mkdir -p "$shots" && shots=$(readlink -f "$shots")

clipboard() { timeout 5 xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null; }

# A working directory with the shipped data, as a user's copy would be.
run=$work/run
mkdir -p "$run"
cp "$datadir"/*.tbk "$run"/
[ -e "$run/data.tbk" ] || fail "the shipped data has no data.tbk"
search=$(ls "$datadir"/samples/*.tbs 2>/dev/null | head -n 1)
if [ -n "$search" ]; then
    cp "$search" "$run/"
    search=$run/${search##*/}
else
    # No sample ships: every business type and every music type, name and contact.
    search=$run/everything.tbs
    printf '0\r\n3\r\n17\r\nc\r\nc\r\nc\r\nc\r\n%s\r\n131071\r\n' \
        "$(printf '1 %.0s' {1..20})" >"$search"
fi

startProgram() { # program log
    (cd "$run" && exec "$1") >"$2" 2>&1 &
    pid=$!
}

# --- The program with its custom controls -------------------------------------------------
note "start-up: the main window, its title and its menu"
startProgram "$tourbook" "$work/out1.txt"
waitMain "$pid" "$work/out1.txt"
if xdotool search --all --onlyvisible --pid "$pid" --name '^System Error$' >/dev/null 2>&1; then
    fail "the program did not find its custom-control library"
fi
menus=$(uiTree "$pid" --all)
for item in "menu item: File" "menu item: Edit" "menu item: Help" "menu item: New Search" \
    "menu item: Open Saved Search" "menu item: Save Search" "menu item: Exit" \
    "menu item: Add/Change Database Items" "menu item: Options..." \
    "menu item: About Tourbook..."; do
    grep -qF "$item" <<<"$menus" || fail "the menu has no \"${item#menu item: }\""
done
shot "$main" main-window

note "Help, About Tourbook...: the about box"
keys "$main" alt+h a
about=$(waitWindow "$pid" 'About Tourbook' 10)
if [ -z "$about" ]; then
    fail "Help, About Tourbook... opened no about box"
else
    tree=$(waitShown "$pid" "The music industry's most powerful database!" 5) ||
        fail "the about box lacks its text: $tree"
    grep -qF "Version 1.00" <<<"$tree" || fail "the about box shows no version"
    shot "$about" about-box
    keys "$about" Return
    waitGone "$about" || fail "OK did not close the about box"
fi

note "Edit, Options...: the options panel"
keys "$main" alt+e o
options=$(waitWindow "$pid" 'Tourbook Options' 10)
if [ -z "$options" ]; then
    fail "Edit, Options... opened no options panel"
else
    tree=$(waitShown "$pid" ": Tourbook" 5)
    grep -qF "radio button: Tourbook [checked]" <<<"$tree" ||
        fail "the options panel does not show the own scheme in force: $tree"
    shot "$options" options-panel
    keys "$options" Escape
    # Escape does nothing there: a key sent after it is handled after it, so the panel still
    # being open for the next key shows that Escape left it open.
    keys "$options" Return
    waitGone "$options" || fail "OK did not close the options panel"
fi

note "Help, Help: the manual"
keys "$main" alt+h h
tree=$(waitShown "$pid" "Searching the database, step by step" 10) ||
    fail "Help, Help showed no manual"
help=$(xdotool search --all --onlyvisible --pid "$pid" --name 'Help' 2>/dev/null | head -n 1)
[ -n "$help" ] && shot "$help" help-window

note "File, Open Saved Search: ${search##*/}"
expected=$work/expected.txt
(cd "$run" && timeout 30 "$exporter" "$search") >"$expected" 2>"$work/export-err.txt"
count=$(sed -n 's/^tourbook-export: Copied \([0-9]*\) records to clipboard$/\1/p' "$work/export-err.txt")
[ -n "$count" ] || fail "tourbook-export reported no count: $(cat "$work/export-err.txt")"
keys "$main" alt+f o
dialog=$(waitWindow "$pid" 'Open Saved Search' 10)
if [ -z "$dialog" ]; then
    fail "File, Open Saved Search opened no file dialog"
else
    # The dialog starts in the working directory, so the file's bare name is enough.
    typeText "$dialog" "${search##*/}"
    keys "$dialog" Return
    box=$(waitOtherWindow "$pid" Tourbook "$main" 10)
    if [ -z "$box" ]; then
        fail "opening the saved search showed no message"
    else
        tree=$(waitShown "$pid" "Copied $count records to clipboard" 5) ||
            fail "the message was not \"Copied $count records to clipboard\": $tree"
        shot "$box" copied-message
        clipboard >"$work/clipboard.txt"
        note "the clipboard holds $(wc -c <"$work/clipboard.txt") bytes; expected $(wc -c <"$expected")"
        if ! cmp -s "$expected" "$work/clipboard.txt"; then
            fail "the clipboard differs from tourbook-export's output"
            diff <(head -c 600 "$expected" | od -c) <(head -c 600 "$work/clipboard.txt" | od -c) |
                head -n 20 >&2
        fi
        keys "$box" Return
        waitGone "$box" || fail "OK did not close the message"
    fi
fi

note "File, Exit"
keys "$main" alt+f x
waitExit "$pid" 10
status=$exited
[ "$status" = 0 ] || fail "Exit ended the program with status $status"

# --- The program without its custom-control library ---------------------------------------
note "start-up without the custom-control library"
mkdir -p "$work/bare/bin"
cp "$tourbook" "$work/bare/bin/tourbook"
startProgram "$work/bare/bin/tourbook" "$work/out2.txt"
box=$(waitWindow "$pid" 'System Error' 30)
if [ -z "$box" ] && [ -n "${TOURBOOK_INSTALLED_CONTROLS:-}" ] && [ -e "$TOURBOOK_INSTALLED_CONTROLS" ]; then
    # The program falls back on the library of an installation on this machine.
    note "skipped: the installed $TOURBOOK_INSTALLED_CONTROLS stands in for the missing library"
elif [ -z "$box" ]; then
    fail "no \"System Error\" message without the custom-control library"
else
    tree=$(waitShown "$pid" "Unable to load Borland Controls" 5) ||
        fail "the message was not \"Unable to load Borland Controls\": $tree"
    shot "$box" no-controls-message
    keys "$box" Return
fi
main=$(waitWindow "$pid" Tourbook 20)
if [ -z "$main" ]; then
    fail "the program did not go on without its custom controls"
else
    shot "$main" main-window-plain
    keys "$main" alt+e o
    options=$(waitWindow "$pid" 'Tourbook Options' 10)
    if [ -z "$options" ]; then
        fail "no options panel without the custom controls"
    else
        shot "$options" options-panel-plain
        keys "$options" Return
        waitGone "$options" || fail "OK did not close the plain options panel"
    fi
    keys "$main" alt+h a
    about=$(waitWindow "$pid" 'About Tourbook' 10)
    if [ -n "$about" ]; then
        shot "$about" about-box-plain
        keys "$about" Return
        waitGone "$about" || fail "OK did not close the plain about box"
    fi
    keys "$main" alt+f x
    waitExit "$pid" 10
    status=$exited
    [ "$status" = 0 ] || fail "Exit ended the plain program with status $status"
fi

if [ "$failures" -gt 0 ]; then
    [ -s "$work/uitree.log" ] && tail -n 20 "$work/uitree.log" >&2
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all end-to-end checks passed"
