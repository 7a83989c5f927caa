#!/usr/bin/env bash
# End-to-end test of the installer on Tourbook's own two disks, on a real X server.
#
# 1. Unattended: tourbook-setup from the first disk installs into a folder with a space in its
#    name, under a home of its own. The menu entry passes desktop-file-validate; the installed
#    program, started from the entry's command and working folder, shows its main window; the
#    installed tourbook-export gives the same export of a saved search as the one of the build
#    tree; the uninstaller leaves the home as it was.
#    Installed again over an edited database, the edit stays and the shipped one is beside it as
#    data.tbk.new; the uninstaller keeps the edit and names it.
# 2. By the dialogs, driven with xdotool, into a folder that holds the user's own database: the
#    start dialog, the question for disk 2 (proposed beside disk 1), "Installation Complete!"
#    naming the database kept, and Yes to the application menu.
#
# Usage: setup.sh DISKS TOURBOOK_EXPORT DATA_DIR [SCREENSHOT_DIR]
#   DISKS            the build folder's disks/ (disk1 and disk2)
#   TOURBOOK_EXPORT  the saved-search runner of the build tree
#   DATA_DIR         the data files of the source tree
#   SCREENSHOT_DIR   when given, a picture of each dialog is saved there
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=xhelpers.sh
source "$here/xhelpers.sh"
startSession --limit 170 -- "$@"

disks=$(readlink -f "$1")
exporter=$(readlink -f "$2")
datadir=$(readlink -f "$3")
shots=${4:-}
[ -n "$shots" ] && mkdir -p "$shots" && shots=$(readlink -f "$shots")


export HOME=$work/home
export XDG_DATA_HOME=$HOME/.local/share
export XDG_CONFIG_HOME=$HOME/.config
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
listing() { (cd "$HOME" && find . | sort); }
listing >"$work/before.txt"

# The value of a key of a desktop entry, its quotes and escapes undone (enough for a single
# quoted path).
entryValue() { # file key
    sed -n "s/^$2=//p" "$1" | head -n 1 | sed -e 's/^"\(.*\)"$/\1/' -e 's/\\\\/\\/g'
}

note "unattended installation from the disks"
dest="$HOME/Tour Book"
if ! (cd "$disks/disk1" && ./tourbook-setup --destination "$dest" --source-disk 2=../disk2) \
    >"$work/setup.txt" 2>&1; then
    fail "the unattended installation failed"
    cat "$work/setup.txt" >&2
    exit 1
fi
entry=$(ls "$XDG_DATA_HOME"/applications/*.desktop 2>/dev/null | head -n 1)
[ -n "$entry" ] || { fail "no menu entry was written"; exit 1; }
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" || fail "the menu entry does not validate"
fi
exec_path=$(entryValue "$entry" Exec)
work_dir=$(entryValue "$entry" Path)
[ "$exec_path" = "$dest/tourbook" ] || fail "Exec names \"$exec_path\""
[ "$work_dir" = "$dest" ] || fail "Path names \"$work_dir\""

note "the installed program from its menu entry"
(cd "$work_dir" && exec "$exec_path") >"$work/out.txt" 2>&1 &
pid=$!
main=$(waitWindow "$pid" Tourbook 60)
if [ -z "$main" ]; then
    fail "the installed program's main window did not appear: $(whyNoWindow "$pid" Tourbook)"
    cat "$work/out.txt" >&2
else
    shot "$main" installed-main-window
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
pid=

note "the installed exporter against the build tree's"
for search in "$dest"/samples/*.tbs; do
    name=$(basename "$search")
    "$dest/tourbook-export" -C "$dest" "$search" >"$work/installed.txt" 2>/dev/null ||
        fail "the installed tourbook-export failed on $name"
    "$exporter" -C "$datadir" "$datadir/samples/$name" >"$work/built.txt" 2>/dev/null ||
        fail "the build tree's tourbook-export failed on $name"
    [ -s "$work/built.txt" ] || fail "$name exported nothing"
    cmp -s "$work/installed.txt" "$work/built.txt" || fail "$name: the exports differ"
done

note "installing again over an edited database"
shipped=$(cat "$dest/data.tbk")
printf 'years of records\r\n' >"$dest/data.tbk"
if ! (cd "$disks/disk1" && ./tourbook-setup --destination "$dest" --source-disk 2=../disk2) \
    >"$work/again.txt" 2>"$work/again-log.txt"; then
    fail "the second installation failed: $(cat "$work/again-log.txt")"
fi
[ "$(cat "$work/again.txt")" = "Kept your data.tbk; the shipped copy is data.tbk.new" ] ||
    fail "the second installation said \"$(cat "$work/again.txt")\""
[ "$(cat "$dest/data.tbk")" = $'years of records\r' ] || fail "the edited database was replaced"
[ "$(cat "$dest/data.tbk.new")" = "$shipped" ] || fail "data.tbk.new is not the shipped database"

note "uninstalling"
"$dest/tourbook-setup" --uninstall "$dest" >"$work/uninstall.txt" 2>"$work/uninstall-log.txt" ||
    fail "the uninstaller failed: $(cat "$work/uninstall-log.txt")"
[ "$(cat "$work/uninstall.txt")" = "Kept 1 changed file: data.tbk" ] ||
    fail "the uninstaller said \"$(cat "$work/uninstall.txt")\""
[ "$(find "$dest" | wc -l)" -eq 2 ] || fail "the uninstaller left $(find "$dest" | tr '\n' ' ')"
rm -f "$dest/data.tbk" && rmdir "$dest"
listing >"$work/after.txt"
diff "$work/before.txt" "$work/after.txt" >&2 || fail "the uninstaller left the home changed"

# The windows of the installer all carry the script's title; the newest is on top. Windows given
# after the pid are passed by.
newest() { # pid [window...]
    local i w pid=$1
    shift
    for ((i = 0; i < 150; i++)); do
        w=$(xdotool search --all --onlyvisible --pid "$pid" --name "^Tourbook Setup\$" 2>/dev/null |
            grep -vxF -e 0 "${@/#/-e}" | sort -n | tail -n 1)
        [ -n "$w" ] && echo "$w" && return 0
        sleep 0.1
    done
}

# The question for a further disk: the one window of the installer that stands over another (the
# progress window, shown at the same time).
question() { # pid
    local i w
    for ((i = 0; i < 150; i++)); do
        for w in $(xdotool search --all --onlyvisible --pid "$1" --name "^Tourbook Setup\$" 2>/dev/null); do
            xprop -id "$w" WM_TRANSIENT_FOR 2>/dev/null | grep -q "window id" && echo "$w" && return 0
        done
        sleep 0.1
    done
}

note "installing by the dialogs over the user's own database"
dest="$HOME/by dialogs"
mkdir -p "$dest" && printf 'my own records\r\n' >"$dest/data.tbk"
(cd "$disks/disk1" && exec ./tourbook-setup) >"$work/dialogs.txt" 2>&1 &
pid=$!
start=$(waitWindow "$pid" "Tourbook Setup" 30)
[ -n "$start" ] || { fail "the start dialog did not appear"; cat "$work/dialogs.txt" >&2; exit 1; }
shot "$start" setup-start
# The window carries the program's icon, for the window manager's title bar and task list.
# The property may come a moment after the window is mapped: waited for, up to 10 s.
hasIcon() { xprop -id "$1" _NET_WM_ICON 2>/dev/null | grep -q "^_NET_WM_ICON(CARDINAL) = "; }
deadline=$((SECONDS + 10))
until hasIcon "$start" || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.1; done
hasIcon "$start" || fail "the start dialog has no window icon"
keys "$start" ctrl+a BackSpace
typeText "$start" "$dest"
shot "$start" setup-start-destination
keys "$start" Return
waitGone "$start" 10 || fail "Continue did not close the start dialog"
disk=$(question "$pid")
# The progress window, which the question stands over, stays until the last disk is copied.
progress=$(xprop -id "$disk" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*window id # //p')
progress=$((progress))
[ -n "$disk" ] || { fail "no question for disk 2"; exit 1; }
shot "$disk" setup-disk2
keys "$disk" Return
waitGone "$disk" 10 || fail "the question for disk 2 stayed open"
done_box=$(newest "$pid" "$disk" "$progress")
[ -n "$done_box" ] || { fail "no message at the end"; exit 1; }
shot "$done_box" setup-complete
keys "$done_box" Return
waitGone "$done_box" 10 || fail "the end message stayed open"
question=$(newest "$pid" "$done_box" "$progress")
[ -n "$question" ] || { fail "no question about the application menu"; exit 1; }
shot "$question" setup-menu-question
keys "$question" alt+y
waitExit "$pid" 10
status=$exited
if [ "$status" = 124 ]; then
    fail "the installer did not end"
elif [ "$status" != 0 ]; then
    fail "the installer ended with status $status"
fi
pid=
[ -x "$dest/tourbook" ] || fail "the dialogs did not install the program"
[ -f "$dest/data.tbk.new" ] || fail "the dialogs did not install the second disk"
[ "$(cat "$dest/data.tbk")" = $'my own records\r' ] || fail "the dialogs replaced the user's database"
ls "$XDG_DATA_HOME"/applications/*.desktop >/dev/null 2>&1 || fail "Yes wrote no menu entry"
grep -q "^Exec=\"$dest/tourbook\"\$" "$XDG_DATA_HOME"/applications/*.desktop ||
    fail "the menu entry does not name the program installed by the dialogs"

[ "$failures" -eq 0 ] && echo "setup end-to-end: all passed"
exit $((failures > 0))
