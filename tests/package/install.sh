#!/usr/bin/env bash
# What `cmake --install` puts on a desktop, checked as the desktop's own tools
# read it: the desktop entry (desktop-file-validate), the saved-search file
# type (update-mime-database), the AppStream description (appstreamcli) and
# the manual pages (man), installed into a prefix that holds a blank.
# Usage: install.sh BUILD_DIR
set -uo pipefail
build=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

prefix="$work/my programs"
share=$prefix/share
if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log" >&2
    echo "FAIL: cmake --install" >&2
    exit 1
fi

# The desktop entry: valid, and its quoted command is the installed launcher.
entry=$share/applications/tourbook.desktop
desktop-file-validate "$entry" >"$work/validate.txt" 2>&1 || true
[ -s "$work/validate.txt" ] && fail "desktop-file-validate: $(cat "$work/validate.txt")"
exec_line=$(grep '^Exec=' "$entry")
launcher=$(sed -n 's/^Exec="\(.*\)" %f$/\1/p' "$entry")
[ "$launcher" = "$prefix/libexec/tourbook/tourbook-launch" ] ||
    fail "Exec does not quote the launcher under the prefix: $exec_line"
[ -x "$launcher" ] || fail "the launcher $launcher is not installed"
grep -qx 'StartupWMClass=tourbook' "$entry" || fail "no StartupWMClass=tourbook"

# The launcher starts the installed program from a prefix with a blank; the
# version answers without a display.
version=$(env -u DISPLAY -u WAYLAND_DISPLAY TOURBOOK_DATA_DIR="$work/data folder" timeout 20 "$launcher" --version 2>&1)
[[ "$version" == "tourbook "* ]] || fail "the launcher did not start the program: $version"
[ -e "$work/data folder/types.tbk" ] || fail "the launcher did not fill the data folder"

# The file type the entry opens is the one installed, registered for *.tbs.
type=$(sed -n 's/^MimeType=\([^;]*\);$/\1/p' "$entry")
[ -n "$type" ] || fail "the desktop entry names no file type"
grep -q "<mime-type type=\"$type\">" "$share/mime/packages/tourbook.xml" ||
    fail "the file type $type is not in share/mime/packages/tourbook.xml"
grep -qx "[0-9]*:$type:\*\.tbs" "$share/mime/globs2" 2>/dev/null ||
    fail "the installation did not register *.tbs as $type (share/mime/globs2)"

# The AppStream description, and the desktop entry it launches.
metainfo=$(ls "$share"/metainfo/*.metainfo.xml 2>/dev/null | head -n 1)
if [ -z "$metainfo" ]; then
    fail "no AppStream description in share/metainfo"
else
    appstreamcli validate --no-net --pedantic "$metainfo" >"$work/appstream.txt" 2>&1 ||
        fail "appstreamcli validate: $(cat "$work/appstream.txt")"
    grep -q '<launchable type="desktop-id">tourbook.desktop</launchable>' "$metainfo" ||
        fail "the description does not launch tourbook.desktop"
fi

# Every installed program has a manual page, which renders without a
# warning and names every option that the program's --help names.
[ -x "$prefix/bin/tourbook" ] && [ -x "$prefix/bin/tourbook-export" ] && [ -x "$prefix/bin/tourbook-setup" ] ||
    fail "the programs are not all installed: $(ls "$prefix/bin")"
for path in "$prefix"/bin/*; do
    program=${path##*/}
    page=$share/man/man1/$program.1.gz
    if [ ! -e "$page" ]; then
        fail "no manual page for $program"
        continue
    fi
    text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man --warnings -l "$page" 2>"$work/man.txt")
    [ -s "$work/man.txt" ] && fail "man -l $program.1: $(cat "$work/man.txt")"
    grep -q "^NAME" <<<"$text" || fail "man -l $program.1 rendered no NAME"
    case $program in
    tourbook | tourbook-export)
        grep -qF "$share/tourbook" <<<"$text" ||
            fail "the page of $program does not name the installed data folder"
        ;;
    esac
    help=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$prefix/bin/$program" --help 2>&1)
    for option in $(grep -oE -- '(^|[ [,])--?[A-Za-z][A-Za-z-]*' <<<"$help" | grep -oE -- '--?[A-Za-z][A-Za-z-]*' | sort -u); do
        grep -qF -- "$option" <<<"$text" || fail "the page of $program does not name $option"
    done
done

[ "$failures" -eq 0 ] && echo "installation: all checks passed"
exit $((failures > 0))
