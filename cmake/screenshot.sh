#!/usr/bin/env bash
# Takes the picture of the main window that software centres show: the
# program as built, on a copy of the shipped data, on an invisible X server.
# Usage: screenshot.sh TOURBOOK DATA_DIR OUTPUT.png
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
mkdir -p "$(dirname "$output")"
import -window "$window" "$output"
echo "screenshot: $output"
