#!/usr/bin/env bash
# End-to-end test of the journal of edits on a real X server: a change, an add and a delete in
# the editor, then the program killed with SIGKILL; the next start asks "Tourbook was closed
# without saving 3 changes to the database. Recover them?", Yes brings all three back and Exit
# writes them; No keeps the journal aside by date and says where. Two programs on one file:
# changes of different records both reach the file without a question, a change of the same
# record opens MERGE CHANGES; tourbook-import while the program holds edits: Exit merges both.
#
# Usage: journal.sh TOURBOOK TOURBOOK_IMPORT DATA_DIR [SCREENSHOT_DIR]
#   TOURBOOK         the program, as built
#   TOURBOOK_IMPORT  the CSV importer
#   DATA_DIR         the data files that ship (the reference tables are taken from there)
#   SCREENSHOT_DIR   when given, pictures of the questions and panels are saved there
# The script runs on an X server of its own with a private session bus (buttons are pressed
# through the accessibility interface). Every wait is bounded.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=xhelpers.sh
source "$here/xhelpers.sh"
startSession --bus --limit 280 -- "$@"

tourbook=$(readlink -f "$1")
importer=$(readlink -f "$2")
datadir=$(readlink -f "$3")
shots=${4:-}
[ -n "$shots" ] && mkdir -p "$shots" && shots=$(readlink -f "$shots")

if ! "$python" -c 'import pyatspi' 2>/dev/null; then
    echo "journal.sh needs python3-pyatspi (scripts/deps.sh test installs it)" >&2
    exit 1
fi
pidA= pidB=
trap '[ -n "$pidA" ] && kill "$pidA" 2>/dev/null; [ -n "$pidB" ] && kill "$pidB" 2>/dev/null; endSession' EXIT
export XDG_CONFIG_HOME=$work/config
export XDG_STATE_HOME=$work/state
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

failures=0
journals=$XDG_STATE_HOME/tourbook
run=$work/run
mkdir -p "$run"
for table in types regions states naca_rgs naca_sts; do
    cp "$datadir/$table.tbk" "$run/"
done

# The database of the test: four clubs in Ohio's first state of the table, in name order.
writeRecords() {
    "$python" - "$run/data.tbk" <<'EOF'
import sys
names = ["Alpha Club", "Bravo Hall", "Charlie Room", "Delta Lounge"]
lines = ["2*%s*1 Main St**Town*0*12345*555*555*0100****Desk*1*" % n for n in names]
data = b"\r\n".join(bytes((b + 0xFB) & 0xFF for b in l.encode("cp1252")) for l in lines)
open(sys.argv[1], "wb").write(data)
EOF
}

# The records of the file as "name|city", one a line.
records() {
    "$python" - "$run/data.tbk" <<'EOF'
import sys
data = open(sys.argv[1], "rb").read()
for line in data.split(b"\r\n"):
    if line:
        f = bytes((b - 0xFB) & 0xFF for b in line).decode("cp1252").split("*")
        print(f[1] + "|" + f[4])
EOF
}

expectRecords() { # what expected-lines...
    local what=$1
    shift
    local want got
    want=$(printf '%s\n' "$@")
    got=$(records)
    if [ "$got" != "$want" ]; then
        fail "$what: the file holds"
        echo "$got" | sed 's/^/    /' >&2
        echo "  instead of" >&2
        echo "$want" | sed 's/^/    /' >&2
    else
        note "$what: the file holds what it should"
    fi
}

press() { # pid button
    timeout 20 "$python" "$here/press.py" "$1" "$2" || fail "no button \"$2\" to press"
}

# Starts the program; with "question", the first window is the recovery question (it comes
# before the main window), which is left for the caller in $box.
start() { # [question]
    (cd "$run" && exec "$tourbook") >>"$work/out.txt" 2>&1 &
    pid=$!
    box=
    if [ "${1:-}" = question ]; then
        box=$(waitWindow "$pid" Tourbook 30)
        [ -n "$box" ] || { fail "no question at start"; cat "$work/out.txt" >&2; exit 1; }
        return 0
    fi
    waitMain "$pid" "$work/out.txt"
}

# After the question of start: waits for the main window.
mainAfterQuestion() {
    waitGone "$box" 10 || fail "the question stayed"
    main=$(waitWindow "$pid" Tourbook 30)
    [ -n "$main" ] || { fail "the main window did not appear"; exit 1; }
}

openEditor() {
    keys "$main" alt+e a
    editor=$(waitWindow "$pid" "EDIT/ADD ENTRY" 30)
    [ -n "$editor" ] || { fail "the editor did not appear"; exit 1; }
}

# Finds the record by typing its name, and types a new city into it.
changeCity() { # name city
    typeText "$editor" "$1"
    # Name, two address lines: the city.
    keys "$editor" Tab Tab Tab ctrl+a
    typeText "$editor" "$2"
}

waitEnded() {
    { waitExit "$pid" 10; [ "$exited" = 124 ]; } && fail "the program did not end"
    pid=
}

# Leaves the program with File, Exit; "yes" answers the question about unsaved changes.
quit() { # [yes]
    keys "$main" alt+f x
    if [ "${1:-}" = yes ]; then
        local question
        question=$(waitOtherWindow "$pid" Tourbook "$main" 20)
        if [ -n "$question" ]; then
            keys "$question" Return
        else
            fail "Exit asked nothing"
        fi
    fi
    waitEnded
}

note "a change, an add and a delete, then SIGKILL"
writeRecords
start
openEditor
changeCity "Bravo Hall" "Rome"
press "$pid" NEXT
press "$pid" NEW
typeText "$editor" "Echo Bar"
press "$pid" SAVE
typeText "$editor" "Delta"
press "$pid" DELETE
question=$(waitOtherWindow "$pid" Tourbook "$main" 20)
[ -n "$question" ] && keys "$question" Return || fail "DELETE asked nothing"
sleep 0.5
before=$(records)
kill -9 "$pid"
wait "$pid" 2>/dev/null
pid=
[ "$(records)" = "$before" ] || fail "the file changed before a save"
count=$(ls "$journals"/*.journal 2>/dev/null | wc -l)
[ "$count" = 1 ] || fail "$count journals after the kill"

note "the next start: Yes"
start question
shot "$box" recover-question
tree=$(uiTree "$pid")
grep -qF "Tourbook was closed without saving 3 changes to the database." <<<"$tree" ||
    fail "the question does not count 3 changes: $tree"
keys "$box" Return
mainAfterQuestion
tree=$(uiTree "$pid")
grep -qF "3 changes recovered" <<<"$tree" || fail "the status line does not say 3 changes recovered"
shot "$main" recovered
quit yes
expectRecords "recovered and written at Exit" "Alpha Club|Town" "Bravo Hall|Rome" \
    "Charlie Room|Town" "Echo Bar|"
ls "$journals" | grep -q . && fail "a journal is left after Exit: $(ls "$journals")"

note "a change, SIGKILL, and the next start: No"
start
openEditor
changeCity "Alpha Club" "Paris"
press "$pid" NEXT
sleep 0.5
kill -9 "$pid"
wait "$pid" 2>/dev/null
pid=
start question
press "$pid" No
waitGone "$box" 10 || fail "the question stayed"
told=$(waitWindow "$pid" Tourbook 20)
tree=$(uiTree "$pid")
aside=$(ls "$journals" | grep -E '^data-[0-9]{8}-[0-9]{6}\.journal$' | head -n 1)
if [ -z "$aside" ]; then
    fail "no journal kept aside by date: $(ls "$journals")"
else
    grep -qF "$journals/$aside" <<<"$tree" || fail "the box does not say where the journal is"
fi
shot "$told" journal-kept
keys "$told" Return
box=$told
mainAfterQuestion
quit
expectRecords "not recovered" "Alpha Club|Town" "Bravo Hall|Rome" "Charlie Room|Town" \
    "Echo Bar|"

note "two programs on one file, different records"
start
pidA=$pid mainA=$main
start
pidB=$pid mainB=$main
pid=$pidA main=$mainA
openEditor
changeCity "Alpha Club" "Aville"
press "$pid" CLOSE
waitGone "$editor" 10 || fail "CLOSE did not close A's editor"
pid=$pidB main=$mainB
openEditor
changeCity "Charlie Room" "Cville"
press "$pid" CLOSE
waitGone "$editor" 10 || fail "CLOSE did not close B's editor (a question?)"
expectRecords "both changes" "Alpha Club|Aville" "Bravo Hall|Rome" "Charlie Room|Cville" \
    "Echo Bar|"
grep -qF "Merged with the changes made elsewhere" <<<"$(uiTree "$pid")" ||
    fail "B's status line does not tell the merge"

note "two programs on one file, the same record"
pid=$pidA main=$mainA
openEditor
changeCity "Alpha Club" "Amine"
press "$pid" CLOSE
waitGone "$editor" 10 || fail "CLOSE did not close A's editor"
pid=$pidB main=$mainB
openEditor
changeCity "Alpha Club" "Bmine"
press "$pid" CLOSE
merge=$(waitWindow "$pid" "MERGE CHANGES" 20)
if [ -n "$merge" ]; then
    shot "$merge" merge-changes
    tree=$(uiTree "$pid")
    grep -qF "Amine" <<<"$tree" || fail "MERGE CHANGES does not show the other program's record"
    # OK is the default button; Keep mine is the default choice.
    keys "$merge" Return
    waitGone "$merge" 10 || fail "MERGE CHANGES stayed after OK"
    waitGone "$editor" 10 || fail "the editor stayed after the merge"
else
    fail "no MERGE CHANGES for the same record"
fi
expectRecords "this session's record kept" "Alpha Club|Bmine" "Bravo Hall|Rome" \
    "Charlie Room|Cville" "Echo Bar|"
quit
pidB=
pid=$pidA main=$mainA
quit
pidA=

note "tourbook-import while the program holds edits"
start
openEditor
changeCity "Bravo Hall" "Bedit"
press "$pid" SAVE
python3 "$here/closerequest.py" "$editor"
waitGone "$editor" 10 || fail "the close request did not close the editor"
printf 'name,business type,music types,city\r\nFoxtrot Inn,Club,Jazz,Fville\r\n' >"$work/new.csv"
"$importer" -C "$run" "$work/new.csv" >>"$work/out.txt" 2>&1 || fail "tourbook-import failed"
quit yes
expectRecords "the import and the edit" "Alpha Club|Bmine" "Bravo Hall|Bedit" \
    "Charlie Room|Cville" "Echo Bar|" "Foxtrot Inn|Fville"

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)" >&2
    cat "$work/out.txt" >&2
    exit 1
fi
echo "PASS"
