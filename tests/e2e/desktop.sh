#!/usr/bin/env bash
# End-to-end test of the program as a desktop program, on a real X server: the command line
# (--help, --version, a saved search to run), the status line, the menu's shortcuts, a list
# entry moved with Space and the panel moved on with Enter, a panel at scale factor 2 inside
# the screen, the help window's keys, the main window's remembered place, and the launcher
# with a saved search given by a relative path. The status line is read through the desktop's
# accessibility interface (uitree.py), the clipboard with xclip.
#
# Usage: desktop.sh TOURBOOK TOURBOOK_EXPORT DATA_DIR LAUNCHER [SCREENSHOT_DIR]
#   TOURBOOK         the program, as built
#   TOURBOOK_EXPORT  the saved-search runner
#   DATA_DIR         the data files that ship (reference tables, data.tbk, samples/)
#   LAUNCHER         the desktop launcher, as configured for an installation
#   SCREENSHOT_DIR   when given, pictures of the main window and the panels are saved there
# The script runs on an X server and a session bus of its own (xhelpers.sh). Every wait is on
# the program's state and bounded, so a window that never comes fails the test instead of
# hanging it.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=xhelpers.sh
source "$here/xhelpers.sh"
startSession --bus --limit 230 -- "$@"

tourbook=$(readlink -f "$1")
exporter=$(readlink -f "$2")
datadir=$(readlink -f "$3")
launcher=$(readlink -f "$4")
shots=${5:-}
[ -n "$shots" ] && mkdir -p "$shots" && shots=$(readlink -f "$shots")

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# The program's settings (the main window's place) go to a folder of the test's own.
export XDG_CONFIG_HOME=$work/config

clipboard() { timeout 5 xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null; }

# The window's place and size on the screen: "X Y WIDTH HEIGHT".
placeOf() { # window
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
}

run=$work/run
mkdir -p "$run"
cp "$datadir"/*.tbk "$datadir"/samples/*.tbs "$run"/
sample=$(cd "$run" && ls ./*.tbs | head -n 1)
sample=${sample#./}

# Starts the program in the run folder with the arguments given; sets pid and main once the
# main window shows its status line.
start() {
    (cd "$run" && exec "$tourbook" "$@") >>"$work/out.txt" 2>&1 &
    pid=$!
    waitMain "$pid" "$work/out.txt"
    waitShown "$pid" "Data folder:" 30 >/dev/null || fail "the main window shows no status line"
}

stop() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ -n "$pid" ] && wait "$pid" 2>/dev/null
    pid=
}

note "--help and --version answer on standard output without a display"
out=$(env -u DISPLAY "$tourbook" --help) || fail "--help did not end with status 0"
grep -q '^Usage: tourbook' <<<"$out" || fail "--help printed no usage"
out=$(env -u DISPLAY "$tourbook" --version) || fail "--version did not end with status 0"
grep -qx 'tourbook [0-9.]*' <<<"$out" || fail "--version printed \"$out\""

note "a display that cannot be reached is named, and the program ends with status 1"
unreachable=:$((${DISPLAY#:} + 4000))
out=$(DISPLAY=$unreachable "$tourbook" 2>&1)
status=$?
[ "$status" = 1 ] || fail "an unreachable display ended the program with status $status"
grep -qF "cannot open the display \"$unreachable\"" <<<"$out" ||
    fail "an unreachable display gave \"$out\""

note "the status line: records, scheme and data folder"
start
if ! waitShown "$pid" "Tourbook regions" 15 >/dev/null; then
    fail "the status line shows no region scheme"
else
    grep -qE "[1-9][0-9,]* records · Tourbook regions" "$work/tree.txt" ||
        fail "the status line shows no record count"
    grep -qF "Data folder: $run" "$work/tree.txt" || fail "the status line does not name $run"
fi
shot "$main" main-window

note "the shortcuts: Ctrl+O and Ctrl+S open the file dialogs, Ctrl+E the editor, F1 help"
for key in "ctrl+o:Open Saved Search" "ctrl+s:Save Search"; do
    keys "$main" "${key%%:*}"
    w=$(waitWindow "$pid" "${key#*:}" 15)
    if [ -z "$w" ]; then
        fail "${key%%:*} did not open \"${key#*:}\""
    else
        keys "$w" Escape
        waitGone "$w" || fail "Escape did not close \"${key#*:}\""
    fi
done

keys "$main" F1
help=$(waitWindow "$pid" "Tourbook Help" 15)
if [ -z "$help" ]; then
    fail "F1 did not open the help window"
else
    shot "$help" help-window
    note "the help window: Ctrl+F finds, Ctrl+P prints, Escape closes"
    keys "$help" ctrl+f
    typeText "$help" "clipboard"
    waitShown "$pid" "Find:" 5 >/dev/null || fail "Ctrl+F showed no find field"
    keys "$help" Escape
    keys "$help" ctrl+p
    printer=$(waitWindow "$pid" "Print Tourbook Help" 15)
    if [ -z "$printer" ]; then
        fail "Ctrl+P did not open the print dialog"
    else
        shot "$printer" print-dialog
        keys "$printer" Escape
        waitGone "$printer" || fail "Escape did not close the print dialog"
    fi
    keys "$help" Escape
    waitGone "$help" || fail "Escape did not close the help window"
    keys "$main" F1
    help=$(waitWindow "$pid" "Tourbook Help" 15)
    if [ -n "$help" ]; then
        keys "$help" ctrl+w
        waitGone "$help" || fail "Ctrl+W did not close the help window"
    else
        fail "F1 did not open the help window again"
    fi
fi

keys "$main" ctrl+e
w=$(waitWindow "$pid" "EDIT/ADD ENTRY" 15)
[ -n "$w" ] || fail "Ctrl+E did not open the editor"
stop

note "Ctrl+N, then Space moves the focused entry and Enter is NEXT PANEL"
start
keys "$main" ctrl+n
w=$(waitWindow "$pid" "New Search: Business Types" 15)
if [ -z "$w" ]; then
    fail "Ctrl+N did not open the business types panel"
else
    keys "$w" space
    shot "$w" types-panel-space
    keys "$w" Return
    m=$(waitWindow "$pid" "Set Music Type\\(s\\)" 15)
    [ -n "$m" ] || fail "Space moved no entry, or Enter did not go on to the music types panel"
fi
stop

note "Ctrl+Q ends the program; the main window comes back where it was"
start
xdotool windowmove --sync "$main" 123 87
before=$(placeOf "$main")
keys "$main" ctrl+q
{ waitExit "$pid" 10; [ "$exited" = 0 ]; } || fail "Ctrl+Q did not end the program with status 0"
pid=
start
after=$(placeOf "$main")
[ "$before" = "$after" ] || fail "the main window came back at $after, not at $before"
stop

note "tourbook FILE.tbs runs the search: the count message and the clipboard"
printf 'before the search' | xclip -selection clipboard -i
"$exporter" -C "$run" "$run/$sample" >"$work/expected.txt" 2>/dev/null || fail "the runner failed"
start "$sample"
box=$(waitOtherWindow "$pid" Tourbook "$main" 30)
if [ -z "$box" ]; then
    fail "no count message after tourbook $sample"
else
    shot "$box" start-search-message
    keys "$box" Return
    waitGone "$box" || fail "Enter did not close the count message"
    clipboard >"$work/clipboard.txt"
    cmp -s "$work/expected.txt" "$work/clipboard.txt" ||
        fail "the clipboard after tourbook $sample differs from the runner's export"
    waitShown "$pid" "copied to the clipboard" 10 >/dev/null || fail "the status line shows no count"
    shot "$main" main-window-after-search
fi
stop

note "tourbook MISSING.tbs says so as the menu does"
start missing.tbs
box=$(waitOtherWindow "$pid" Tourbook "$main" 30)
if [ -z "$box" ]; then
    fail "no message for a missing search file"
else
    waitShown "$pid" "Could not open the saved search file." 10 >/dev/null ||
        fail "the missing file's message is not the menu's"
    keys "$box" Return
fi
stop

note "the launcher: a relative search path is found from where it was started"
prefix=$work/prefix
mkdir -p "$prefix/libexec/tourbook" "$prefix/bin" "$prefix/share/tourbook/samples" "$work/home" \
    "$work/elsewhere"
install -m 755 "$launcher" "$prefix/libexec/tourbook/tourbook-launch"
ln -s "$tourbook" "$prefix/bin/tourbook"
cp "$datadir"/*.tbk "$prefix/share/tourbook/"
cp "$datadir"/samples/*.tbs "$prefix/share/tourbook/samples/"
cp "$run/$sample" "$work/elsewhere/"
printf 'before the search' | xclip -selection clipboard -i
(cd "$work/elsewhere" && HOME=$work/home exec "$prefix/libexec/tourbook/tourbook-launch" "$sample") \
    >>"$work/out.txt" 2>&1 &
pid=$!
main=$(waitWindow "$pid" Tourbook 60)
box=
[ -n "$main" ] && box=$(waitOtherWindow "$pid" Tourbook "$main" 30)
if [ -z "$box" ]; then
    fail "the launcher did not run the search given by a relative path"
else
    keys "$box" Return
    waitShown "$pid" "Data folder: $work/home/Documents/Tourbook" 10 >/dev/null ||
        fail "the launcher did not start the program in ~/Documents/Tourbook"
    clipboard >"$work/clipboard.txt"
    cmp -s "$work/expected.txt" "$work/clipboard.txt" ||
        fail "the clipboard after the launcher differs from the runner's export"
fi
stop

note "at scale factor 2 a panel lies inside the screen"
export QT_SCALE_FACTOR=2
start
xdotool windowmove --sync "$main" 900 700
keys "$main" ctrl+n
w=$(waitWindow "$pid" "New Search: Business Types" 15)
if [ -z "$w" ]; then
    fail "Ctrl+N did not open the business types panel at scale factor 2"
else
    shot "$w" types-panel-scale-2
    read -r x y width height <<<"$(placeOf "$w")"
    screen=$(xwininfo -root | awk '/Width:/ {w=$NF} /Height:/ {h=$NF} END {print w, h}')
    read -r sw sh <<<"$screen"
    if [ "$x" -lt 0 ] || [ "$y" -lt 0 ] || [ $((x + width)) -gt "$sw" ] ||
        [ $((y + height)) -gt "$sh" ]; then
        fail "the panel at $x,$y (${width}x$height) reaches past the ${sw}x$sh screen"
    fi
fi
stop
unset QT_SCALE_FACTOR

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)" >&2
    [ -s "$work/out.txt" ] && tail -n 20 "$work/out.txt" >&2
    exit 1
fi
echo "PASS"
