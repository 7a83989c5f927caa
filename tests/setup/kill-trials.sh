#!/usr/bin/env bash
# Installs Tourbook from its disks unattended and kills the installer with SIGKILL at a random
# moment of the installation, TRIALS times. After each kill the next installation must complete,
# and the uninstall after it must leave no destination and the home as it was. Not run by ctest:
# run it by hand after a build.
#
# Usage: tests/setup/kill-trials.sh [BUILD_DIR] [TRIALS]
#   BUILD_DIR  the build folder that holds disks/ (default: build)
#   TRIALS     how many installations to kill (default: 40)
set -uo pipefail

disks=$(readlink -f "${1:-build}/disks")
trials=${2:-40}
[ -x "$disks/disk1/tourbook-setup" ] || { echo "no disks in $disks" >&2; exit 2; }

work=$(mktemp -d /tmp/tourbook-kill-XXXXXX)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
dest=$HOME/tourbook
listing() { (cd "$HOME" && find . | sort); }
listing >"$work/before.txt"

install() {
    (cd "$disks/disk1" && exec ./tourbook-setup --destination "$dest" --source-disk 2=../disk2) \
        >"$work/install.txt" 2>&1
}
now() { date +%s%N; }

# How long a whole installation takes, so that the kills fall inside one.
start=$(now)
install || { echo "the first installation failed" >&2; cat "$work/install.txt" >&2; exit 1; }
whole=$((($(now) - start) / 1000))
"$dest/tourbook-setup" --uninstall "$dest" >/dev/null 2>&1

failed=0 cut=0 withTemp=0
for ((t = 1; t <= trials; t++)); do
    delay=$((RANDOM * 32768 + RANDOM))
    delay=$((delay % (whole + 1)))
    (cd "$disks/disk1" && exec ./tourbook-setup --destination "$dest" --source-disk 2=../disk2) \
        >/dev/null 2>&1 &
    pid=$!
    sleep "$(printf '0.%06d' "$delay")"
    kill -9 "$pid" 2>/dev/null
    if { wait "$pid"; } 2>/dev/null; then status=done; else status=killed; cut=$((cut + 1)); fi
    left=$(find "$dest" -name '.~*' -o -name '.setup.uninstall.tmp' 2>/dev/null | wc -l)
    [ "$left" -gt 0 ] && withTemp=$((withTemp + 1))
    problem=
    if ! install; then
        problem="the next installation failed: $(tail -n 1 "$work/install.txt")"
    elif grep -q "^Kept" "$work/install.txt"; then
        problem="the next installation kept files: $(grep "^Kept" "$work/install.txt")"
    elif ! "$dest/tourbook-setup" --uninstall "$dest" >"$work/uninstall.txt" 2>&1; then
        problem="the uninstall failed: $(tail -n 1 "$work/uninstall.txt")"
    elif [ -e "$dest" ]; then
        problem="the uninstall left $(find "$dest" | tr '\n' ' ')"
    elif ! listing | cmp -s - "$work/before.txt"; then
        problem="the home changed: $(listing | diff "$work/before.txt" - | tr '\n' ' ')"
    fi
    printf 'trial %2d: killed after %6d us (%s), %d temporary files left' "$t" "$delay" "$status" \
        "$left"
    if [ -n "$problem" ]; then
        failed=$((failed + 1))
        printf ': FAILED, %s\n' "$problem"
        rm -rf "$dest"
    else
        printf ': next install and uninstall clean\n'
    fi
done
echo "kill trials: $trials trials, $cut killed mid-way, $withTemp left temporary files that the next" \
    "installation removed, $failed failed; a whole installation takes ${whole} us"
exit $((failed > 0))
