#!/usr/bin/env bash
# Builds Tourbook and starts the windowed program on a writable copy of the sample data.
#
# Usage: scripts/run.sh
#   TOURBOOK_BUILD_DIR  build tree (default: build-run/ in the source tree)
#   TOURBOOK_DATA_DIR   directory the program runs in (default: run/ in the source tree)
#   JOBS                build jobs (default: the cores, as many as the memory allows)
#
# Without a display (DISPLAY and WAYLAND_DISPLAY unset) no window can open: the script says so
# and runs the sample saved searches through tourbook-export instead, printing the text each
# would put on the clipboard.
#
# The data files are copied into the data directory on its first use; later runs keep what is
# there, so the database the program writes (data.tbk) is never replaced by the sample.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TOURBOOK_BUILD_DIR:-$root/build-run}
data=${TOURBOOK_DATA_DIR:-$root/run}

"$root/scripts/deps.sh" run
"$root/scripts/build.sh" "$build" -DTOURBOOK_TESTS=OFF

mkdir -p "$data"
if [ ! -e "$data/types.tbk" ]; then
    # First use: the reference tables, the sample database and the sample searches.
    cp -n "$root"/data/*.tbk "$data"/
    if compgen -G "$root/data/samples/*.tbs" >/dev/null; then
        cp -n "$root"/data/samples/*.tbs "$data"/
    fi
else
    # A reference table that went missing is put back; the database is left alone.
    for f in "$root"/data/*.tbk; do
        name=${f##*/}
        [ "$name" = data.tbk ] || [ -e "$data/$name" ] || cp "$f" "$data/"
    done
fi

cd "$data"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: DISPLAY and WAYLAND_DISPLAY are unset, so Tourbook's window cannot open here."
    echo "Run this script on a desktop (or over ssh -X) for the window. Instead, the sample saved"
    echo "searches run on the data in $data, as File, Open Saved Search runs them:"
    status=0
    for search in "$root"/data/samples/*.tbs; do
        echo
        echo "== ${search##*/}: the text it puts on the clipboard"
        "$build/tools/tourbook-export" -C "$data" "$search" || status=$?
    done
    exit "$status"
fi
echo "Tourbook runs in $data"
exec "$build/bin/tourbook"
