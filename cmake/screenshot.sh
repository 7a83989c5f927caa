#!/usr/bin/env bash
# Takes the pictures that software centres show: the program as built, on a
# copy of the shipped data, on an invisible X server. tourbook-main.png is
# the main window; tourbook-search.png the first panel of a new search in
# front of it.
# Usage: screenshot.sh TOURBOOK DATA_DIR OUTPUT_DIR
set -euo pipefail
if [ -z "${TOURBOOK_SHOT_INSIDE:-}" ]; then
    export TOURBOOK_SHOT_INSIDE=1
    exec timeout 90 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" "$@"
fi
tourbook=$(readlink -f "$1")
data=$(readlink -f "$2")
output=$(readlink -m "$3")

work=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
# A home and settings of its own, so that nothing of the user's is read or
# written, and the window comes at its first-start size; the data in the
# folder a first start from the menu makes.
folder=$work/home/Documents/Tourbook
mkdir -p "$folder"
cp "$data"/*.tbk "$folder/"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY TOURBOOK_DATA_DIR

cd "$folder"
"$tourbook" >"$work/log" 2>&1 &
pid=$!
window=$(timeout 30 xdotool search --all --sync --onlyvisible --pid "$pid" --name '^Tourbook$' | head -n 1)
if [ -z "$window" ]; then
    echo "screenshot: the main window did not appear" >&2
    cat "$work/log" >&2
    exit 1
fi
# The first paint after mapping.
sleep 1
mkdir -p "$output"
import -window "$window" "$output/tourbook-main.png"
echo "screenshot: $output/tourbook-main.png"

# File, New Search from the keyboard; the panel opens over the main window,
# and the picture holds both.
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep 0.3
xdotool key --clearmodifiers --delay 150 alt+f Return
panel=$(timeout 15 xdotool search --all --sync --onlyvisible --pid "$pid" --name '^New Search: Business Types$' | head -n 1)
if [ -z "$panel" ]; then
    echo "screenshot: File, New Search opened no panel" >&2
    exit 1
fi
sleep 1
# The smallest rectangle around both windows.
box=$(for w in "$window" "$panel"; do
    xdotool getwindowgeometry --shell "$w"
    echo
done | awk -F= '
    /^X=/ { x = $2 } /^Y=/ { y = $2 } /^WIDTH=/ { w = $2 }
    /^HEIGHT=/ { h = $2
        if (!n++ || x < x0) x0 = x; if (n == 1 || y < y0) y0 = y
        if (x + w > x1) x1 = x + w; if (y + h > y1) y1 = y + h }
    END { printf "%dx%d+%d+%d", x1 - x0, y1 - y0, x0, y0 }')
import -window root -crop "$box" +repage "$output/tourbook-search.png"
echo "screenshot: $output/tourbook-search.png"
