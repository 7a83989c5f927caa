#!/usr/bin/env bash
# End-to-end test of the database editor on a real X server, driven by the keyboard: "Edit,
# Add/Change Database Items", a record found by typing its name, its phone line number
# changed, a new record added with NEW, CLOSE; then the saved-search runner exports from the
# file and sees both. Then the same kind of edit in a second run, saved in memory and the
# editor ended by a close request from the window system: the file is not written until File,
# Exit asks "Save changes to the database?" and is answered Yes.
#
# Usage: editor.sh TOURBOOK TOURBOOK_EXPORT DATA_DIR [SCREENSHOT_DIR]
#   TOURBOOK         the program, as built
#   TOURBOOK_EXPORT  the saved-search runner
#   DATA_DIR         the data files that ship (reference tables and data.tbk)
#   SCREENSHOT_DIR   when given, pictures of the editor are saved there
# The script runs on an X server of its own (xhelpers.sh). Every wait is
# bounded, so a window that never comes fails the test instead of hanging it.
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



run=$work/run
mkdir -p "$run"
cp "$datadir"/*.tbk "$run"/

# A record to find: an ASCII name that no other name begins with, with a state and a phone
# line number.
read -r name oldline state < <(python3 - "$run/data.tbk" "$run/states.tbk" <<'EOF'
import sys
lines = open(sys.argv[1], "rb").read().split(b"\r\n")
records = [bytes((c - 0xFB) & 0xFF for c in l).decode("cp1252").split("*") for l in lines]
names = [r[1] for r in records]
states = open(sys.argv[2], encoding="cp1252").read().splitlines()
for r in records:
    n = r[1]
    if (n.isascii() and 10 < len(n) < 30 and r[9] and r[5] != "-1" and
            sum(1 for m in names if m.startswith(n)) == 1):
        print(n.replace(" ", "_"), r[9], states[1].split()[1])
        break
EOF
)
name=${name//_/ }
if [ -z "$name" ]; then
    echo "FAIL: the sample data has no record to edit" >&2
    exit 1
fi
note "editing \"$name\" (phone line number $oldline)"

# Every business type and music type; name and phone, a tab after the name.
search=$run/all.tbs
printf '0\r\n3\r\n5\r\nt\r\nc\r\nc\r\nc\r\n%s\r\n131071\r\n' "$(printf '1 %.0s' {1..20})" \
    >"$search"

# The exported line of a business, or nothing.
exported() { # name
    "$exporter" -C "$run" "$search" 2>/dev/null | grep -F "$1" | head -n 1
}

start() {
    (cd "$run" && exec "$tourbook") >"$work/out.txt" 2>&1 &
    pid=$!
    waitMain "$pid" "$work/out.txt"
}

openEditor() { # shot-name
    keys "$main" alt+e a
    editor=$(waitWindow "$pid" "EDIT/ADD ENTRY" 30)
    if [ -z "$editor" ]; then
        fail "the editor did not appear"
        exit 1
    fi
    shot "$editor" "$1"
}

# The name's characters one by one: each finds the first record that begins with what is
# typed and selects the rest of its name, which the next character replaces.
findAndChangePhone() { # line-number shot-name
    typeText "$editor" "$name"
    shot "$editor" "$2"
    # Name, two address lines, city, state, ZIP, area code, exchange: the line number.
    keys "$editor" Tab Tab Tab Tab Tab Tab Tab Tab
    typeText "$editor" "$1"
}

programEnds() {
    { waitExit "$pid" 10; [ "$exited" = 124 ]; } && fail "the program did not end"
    pid=
}

note "first run: find, change the phone, add a record, CLOSE"
start
openEditor editor-opened
findAndChangePhone 0142 editor-record-shown
# Enter is NEW: it saves the change and opens a new entry, which keeps the business type and
# music types of the record shown.
keys "$editor" Return
typeText "$editor" "Zz Editor Test Club"
keys "$editor" Tab Tab Tab
typeText "$editor" "Testville"
keys "$editor" Tab
typeText "$editor" "$state"
shot "$editor" editor-new-entry
# From the state field to CLOSE: ZIP, six phone and fax fields, contact, business type,
# "Set Music Type(s)...", CLOSE.
keys "$editor" Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab space
waitGone "$editor" 10 || fail "CLOSE did not close the editor"

line=$(exported "$name")
case "$line" in
*0142*) note "the export shows the new phone: $line" ;;
*) fail "the export does not show the new phone of \"$name\": $line" ;;
esac
added=$(exported "Zz Editor Test Club")
[ -n "$added" ] || fail "the export does not show the added record"
keys "$main" alt+f x
programEnds

note "second run: the change saved, the editor closed by the window system, Exit answered Yes"
start
openEditor editor-second-run
findAndChangePhone 0177 editor-record-again
keys "$editor" Return
cp "$run/data.tbk" "$work/before-exit.tbk"
python3 "$here/closerequest.py" "$editor"
waitGone "$editor" 10 || fail "the close request did not close the editor"
cmp -s "$run/data.tbk" "$work/before-exit.tbk" || fail "a close request wrote the file"
keys "$main" alt+f x
box=$(waitOtherWindow "$pid" Tourbook "$main" 20)
if [ -z "$box" ]; then
    fail "Exit asked nothing"
else
    shot "$box" save-changes-question
    # Yes is the default answer.
    keys "$box" Return
fi
programEnds
line=$(exported "$name")
case "$line" in
*0177*) note "the export shows the phone saved at Exit: $line" ;;
*) fail "the export does not show the phone saved at Exit: $line" ;;
esac

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "PASS"
