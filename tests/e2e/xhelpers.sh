# Helpers of the end-to-end scripts: waiting for the program's windows and
# sending them keys, on an X server without a window manager. Sourced by the
# scripts; they set failures=0 and shots (a screenshot folder, or empty).

# The common start of a script: the program speaks to the X server through
# xcb, in UTF-8; the scratch folder $work and the program whose process id
# is in $pid go when the script ends, and so does a runtime folder the
# script made for itself (TOURBOOK_E2E_RUNTIME).
startSession() {
    unset WAYLAND_DISPLAY
    export QT_QPA_PLATFORM=xcb
    export LC_ALL=C.UTF-8
    work=$(mktemp -d)
    pid=
    trap endSession EXIT
}
endSession() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    rm -rf "$work"
    [ -n "${TOURBOOK_E2E_RUNTIME:-}" ] && rm -rf "$TOURBOOK_E2E_RUNTIME"
}

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
note() { echo "-- $*"; }

# The first visible window of the process whose name is exactly NAME, waiting up to SECONDS.
waitWindow() { # pid name [seconds]
    timeout "${3:-15}" xdotool search --all --sync --onlyvisible --pid "$1" --name "^$2\$" \
        2>/dev/null | head -n 1
}

# Like waitWindow, for a window other than the one given (a message box captioned like the main
# window).
waitOtherWindow() { # pid name other [seconds]
    local i w
    for ((i = 0; i < ${4:-15} * 10; i++)); do
        w=$(xdotool search --all --onlyvisible --pid "$1" --name "^$2\$" 2>/dev/null |
            grep -vx "$3" | head -n 1)
        [ -n "$w" ] && echo "$w" && return 0
        sleep 0.1
    done
}

# Waits until the window is unmapped or destroyed.
waitGone() { # window [seconds]
    local i
    for ((i = 0; i < ${2:-10} * 10; i++)); do
        xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable' || return 0
        sleep 0.1
    done
    return 1
}

# Gives the window the keyboard and sends it keys. No window manager runs, so the focus is
# set directly.
keys() { # window key...
    local w=$1
    shift
    xdotool windowfocus --sync "$w" 2>/dev/null || xdotool windowfocus "$w" 2>/dev/null
    sleep 0.3
    xdotool key --clearmodifiers --delay 150 "$@"
}

typeText() { # window text
    xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1" 2>/dev/null
    sleep 0.3
    xdotool type --delay 40 "$2"
}

shot() { # window name
    [ -n "$shots" ] || return 0
    sleep 0.5
    import -window "$1" "$shots/$2.png" 2>/dev/null || xwd -id "$1" -out "$shots/$2.xwd" ||
        fail "no screenshot of $2"
}
