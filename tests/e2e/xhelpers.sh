# Helpers of the end-to-end scripts: a virtual X server of the script's own, waiting for the
# program's windows and texts, and sending them keys, on a server without a window manager.
# Sourced by the scripts; they set shots (a screenshot folder, or empty) and may set python.
#
# Every wait here is on a state (a window mapped, a text shown, a process ended, the server
# taking clients), polled, and bounded, so that a slow machine only makes a test slower. A
# server that is not ready says "X server not ready" and a program that failed says "FAIL",
# so that the one is not taken for the other.

failures=0
python=${python:-/usr/bin/python3}
here=${here:-$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)}

# The common start of a script, called with the script's arguments: the script runs again
# under a time limit (and, with --bus, a session bus of its own and a runtime folder where its
# accessibility bus puts its socket), then on an X server of its own (startServer). The
# program speaks to the server through xcb, in UTF-8; the scratch folder $work, the program
# whose process id is in $pid and the server go when the script ends.
startSession() { # [--bus] [--limit SECONDS] -- script-arguments...
    local bus="" limit=170
    while [ $# -gt 0 ]; do
        case $1 in
        --bus) bus=1 ;;
        --limit) limit=$2 && shift ;;
        --) shift && break ;;
        esac
        shift
    done
    if [ -z "${TOURBOOK_E2E_SESSION:-}" ]; then
        export TOURBOOK_E2E_SESSION=$$
        if [ -n "$bus" ]; then
            XDG_RUNTIME_DIR=$(mktemp -d)
            export XDG_RUNTIME_DIR TOURBOOK_E2E_RUNTIME=$XDG_RUNTIME_DIR
            exec timeout "$limit" dbus-run-session -- "$0" "$@"
        fi
        exec timeout "$limit" "$0" "$@"
    fi
    unset WAYLAND_DISPLAY
    export QT_QPA_PLATFORM=xcb
    export LC_ALL=C.UTF-8
    work=$(mktemp -d)
    pid=
    serverPid=
    trap endSession EXIT
    # The time limit ends the script with TERM: the cleaning up runs then too.
    trap 'exit 143' TERM INT
    startServer || exit 1
    if [ -n "$bus" ]; then
        startAccessibility || exit 1
    fi
}

endSession() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ -n "$serverPid" ] && kill "$serverPid" 2>/dev/null && wait "$serverPid" 2>/dev/null
    rm -rf "$work"
    [ -n "${TOURBOOK_E2E_RUNTIME:-}" ] && rm -rf "$TOURBOOK_E2E_RUNTIME"
}

serverNotReady() {
    echo "X server not ready: $*" >&2
    [ -s "$work/xvfb.log" ] && tail -n 5 "$work/xvfb.log" >&2
    return 1
}

# Whether the X server of $DISPLAY takes a client now.
serverTakesClients() {
    timeout 10 xdpyinfo >/dev/null 2>&1
}

# Starts Xvfb on a display number it picks itself (no two servers started at once take the
# same one) and waits until it takes clients. The server never resets: without -noreset it
# starts again each time its last client leaves, and a program connecting during that drops
# its connection. Access is by a cookie of the script's own.
startServer() { # [screen]
    local i number="" cookie
    export XAUTHORITY=$work/xauthority
    cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
    # The server takes every cookie of its file; the entry for its display number is added
    # once it says which number it took.
    xauth -q -f "$XAUTHORITY" add :0 . "$cookie" 2>/dev/null
    : >"$work/display"
    # TOURBOOK_E2E_SERVER_RESETS=1 starts a server that does reset, to show what that does.
    local reset=-noreset
    [ -n "${TOURBOOK_E2E_SERVER_RESETS:-}" ] && reset=
    # shellcheck disable=SC2086
    Xvfb -displayfd 3 $reset -nolisten tcp -auth "$XAUTHORITY" -screen 0 "${1:-1280x1024x24}" \
        3>"$work/display" >"$work/xvfb.log" 2>&1 &
    serverPid=$!
    for ((i = 0; i < 300; i++)); do
        number=$(head -n 1 "$work/display")
        [ -n "$number" ] && break
        kill -0 "$serverPid" 2>/dev/null || {
            serverPid=
            serverNotReady "Xvfb ended before it took a display"
            return 1
        }
        sleep 0.1
    done
    [ -n "$number" ] || {
        serverNotReady "Xvfb took no display in 30 s"
        return 1
    }
    export DISPLAY=:$number
    xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$cookie"
    for ((i = 0; i < 30; i++)); do
        serverTakesClients && return 0
        sleep 1
    done
    serverNotReady "$DISPLAY takes no clients"
}

# The accessibility bus must run before the program starts, or the program does not join it.
startAccessibility() {
    local i
    for ((i = 0; i < 3; i++)); do
        timeout 20 "$python" -c 'import pyatspi; pyatspi.Registry.getDesktop(0).childCount' \
            2>/dev/null && return 0
    done
    echo "accessibility bus not ready: its registry did not answer" >&2
    return 1
}

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
note() { echo "-- $*"; }

# Whether the process has not ended yet. The script's shell takes an ended child's status as
# soon as it ends, and keeps it for wait, also in the subshells of $(...).
running() { # pid
    kill -0 "$1" 2>/dev/null
}

# The visible windows of the process whose name is exactly NAME, once one is there; waits up
# to SECONDS, and no longer than the process runs. One search at a time: a search that meets a
# window as it goes is only made again.
visibleWindows() { # pid name
    xdotool search --all --onlyvisible --pid "$1" --name "^$2\$" 2>/dev/null
}
waitWindow() { # pid name [seconds]
    local deadline=$((SECONDS + ${3:-15})) w
    while :; do
        w=$(visibleWindows "$1" "$2" | head -n 1)
        [ -n "$w" ] && echo "$w" && return 0
        running "$1" || return 1
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# Like waitWindow, for a window other than the one given (a message box captioned like the main
# window).
waitOtherWindow() { # pid name other [seconds]
    local deadline=$((SECONDS + ${4:-15})) w
    while :; do
        w=$(visibleWindows "$1" "$2" | grep -vx "$3" | head -n 1)
        [ -n "$w" ] && echo "$w" && return 0
        running "$1" || return 1
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# Why the running process shows no window NAME: the server stopped taking clients, or the
# program shows none (with the size and state of each window it made).
whyNoWindow() { # pid name
    if ! serverTakesClients; then
        echo "X server not ready: $DISPLAY stopped taking clients"
        return
    fi
    echo -n "the program runs but shows no \"$2\"; its windows:"
    xdotool search --pid "$1" 2>/dev/null | while read -r w; do
        xwininfo -id "$w" 2>/dev/null | awk -v w="$w" '/Map State/ {s=$NF}
            /Width:/ {x=$NF} /Height:/ {y=$NF} END {printf " %s %sx%s %s", w, x, y, s}'
    done
    echo
}

# Waits for the main window of the process, titled NAME; sets main. Without it the script ends,
# saying why and showing the program's output LOG.
waitMain() { # pid log [name] [seconds]
    local status
    main=$(waitWindow "$1" "${3:-Tourbook}" "${4:-60}")
    [ -n "$main" ] && return 0
    if running "$1"; then
        fail "the main window did not appear: $(whyNoWindow "$1" "${3:-Tourbook}")"
    else
        wait "$1" 2>/dev/null
        status=$?
        fail "the program ended with status $status before its main window appeared"
    fi
    cat "$2" >&2
    exit 1
}

# Waits until the window is unmapped or destroyed.
waitGone() { # window [seconds]
    local deadline=$((SECONDS + ${2:-10}))
    while xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# Waits for the process to end and sets exited to its exit status (124 when it did not end).
# Called in the script's own shell, never in $(...): a subshell cannot wait for the script's
# child once it ends while the subshell looks on.
waitExit() { # pid [seconds]
    local deadline=$((SECONDS + ${2:-10}))
    exited=124
    while running "$1"; do
        [ "$SECONDS" -lt "$deadline" ] || return 0
        sleep 0.1
    done
    wait "$1" 2>/dev/null
    exited=$?
}

# What the program shows now (or, with --all, also what its menus hold), through the
# accessibility bus; TREE_SCRIPT names another walker (counts.py).
uiTree() { # pid [--all]
    timeout 20 "$python" "$here/${TREE_SCRIPT:-uitree.py}" "$@" 2>>"$work/uitree.log"
}

# Waits until the program shows a line that holds TEXT (a fixed string); prints the last tree
# read and keeps it in $work/tree.txt.
waitShown() { # pid text [seconds]
    local deadline=$((SECONDS + ${3:-10}))
    while :; do
        uiTree "$1" >"$work/tree.txt"
        if grep -qF -- "$2" "$work/tree.txt"; then
            cat "$work/tree.txt"
            return 0
        fi
        [ "$SECONDS" -lt "$deadline" ] || break
        sleep 0.2
    done
    cat "$work/tree.txt"
    return 1
}

# Gives the window the keyboard: no window manager runs, so the focus is set directly, and
# waited for.
focusWindow() { # window
    local i
    for ((i = 0; i < 50; i++)); do
        xdotool windowfocus --sync "$1" 2>/dev/null
        [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

# Sends the window keys, once it has the keyboard.
keys() { # window key...
    local w=$1
    shift
    focusWindow "$w"
    xdotool key --clearmodifiers --delay 150 "$@"
}

typeText() { # window text
    focusWindow "$1"
    xdotool type --delay 40 "$2"
}

shot() { # window name
    [ -n "$shots" ] || return 0
    import -window "$1" "$shots/$2.png" 2>/dev/null || xwd -id "$1" -out "$shots/$2.xwd" ||
        fail "no screenshot of $2"
}
