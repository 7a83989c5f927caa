#!/usr/bin/env bash
# The Debian package as a fresh machine gets it: its control fields, what
# lintian says of it, its installation with dpkg into an empty root, the
# desktop's tools on the installed files, the program started from the
# installed desktop entry's launcher on an invisible X server, and its
# removal, which leaves nothing behind.
# Usage: deb.sh PACKAGE.deb
set -uo pipefail
if [ -z "${TOURBOOK_DEB_INSIDE:-}" ]; then
    export TOURBOOK_DEB_INSIDE=1
    exec timeout 280 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" "$@"
fi
deb=$(readlink -f "$1")
work=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
note() { echo "-- $*"; }

note "control fields"
control=$(dpkg-deb --field "$deb")
grep -qx 'Package: tourbook' <<<"$control" || fail "the package is not named tourbook"
# The Qt libraries and the workbook writer come by dependency, found from
# the binaries themselves,
# and apt resolves every dependency from the machine's archives (a
# simulation: nothing is installed).
for lib in libqt6widgets6 libqt6gui6 libqt6core6 libxlsxwriter4; do
    grep -q "^Depends:.*\b$lib\b" <<<"$control" || fail "the package does not depend on $lib"
done

# The face of the printed pages comes by dependency; the label templates
# are recommended.
grep -q '^Depends:.*\bfonts-dejavu-core\b' <<<"$control" || fail "the package does not depend on fonts-dejavu-core"
grep -q '^Recommends:.*\bglabels-data\b' <<<"$control" || fail "the package does not recommend glabels-data"

apt-get install --simulate "$deb" >"$work/apt.txt" 2>&1 ||
    fail "apt-get cannot install the package here: $(tail -n 5 "$work/apt.txt")"

note "lintian"
if command -v lintian >/dev/null; then
    # lintian warns when it runs as root; the findings are all that counts.
    lintian --fail-on error "$deb" >"$work/lintian.txt" 2>&1 || fail "lintian: $(cat "$work/lintian.txt")"
    grep -E '^[EW]:' "$work/lintian.txt" || true
else
    echo "lintian is not installed here: not run"
fi

note "installed with dpkg into an empty root"
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
: >"$root/var/lib/dpkg/status"
: >"$root/var/lib/dpkg/available"
# The root holds none of the libraries the package depends on; the machine's
# own are used to run it.
dpkgRoot() { dpkg --root="$root" --force-not-root --force-depends --log=/dev/null "$@"; }
if ! dpkgRoot -i "$deb" >"$work/dpkg.txt" 2>&1; then
    cat "$work/dpkg.txt" >&2
    fail "dpkg --root -i"
    exit 1
fi
for f in usr/bin/tourbook usr/bin/tourbook-export usr/bin/tourbook-setup usr/libexec/tourbook/tourbook-launch \
    usr/share/applications/tourbook.desktop usr/share/mime/packages/tourbook.xml \
    usr/share/man/man1/tourbook.1.gz usr/share/man/man1/tourbook-export.1.gz usr/share/man/man1/tourbook-setup.1.gz \
    usr/share/icons/hicolor/48x48/apps/tourbook.png usr/share/doc/tourbook/copyright \
    usr/share/tourbook/data.tbk usr/share/tourbook/types.tbk usr/share/tourbook/tourbook-help.html; do
    [ -e "$root/$f" ] || fail "the package does not install /$f"
done
compgen -G "$root/usr/lib/*/tourbook/libtourbook-bwcc.so" >/dev/null ||
    compgen -G "$root/usr/lib/tourbook/libtourbook-bwcc.so" >/dev/null ||
    fail "the package does not install the custom-control library"
compgen -G "$root/usr/share/tourbook/samples/*.tbs" >/dev/null || fail "the package installs no sample search"

entry=$root/usr/share/applications/tourbook.desktop
desktop-file-validate "$entry" >"$work/validate.txt" 2>&1 || true
[ -s "$work/validate.txt" ] && fail "desktop-file-validate: $(cat "$work/validate.txt")"
launcher=$(sed -n 's/^Exec="\(.*\)" %f$/\1/p' "$entry")
[ "$launcher" = /usr/libexec/tourbook/tourbook-launch ] || fail "Exec does not name the installed launcher: $(grep '^Exec=' "$entry")"
metainfo=$(ls "$root"/usr/share/metainfo/*.metainfo.xml 2>/dev/null | head -n 1)
[ -n "$metainfo" ] || fail "the package installs no AppStream description"
[ -n "$metainfo" ] && ! appstreamcli validate --no-net "$metainfo" >"$work/appstream.txt" 2>&1 &&
    fail "appstreamcli validate: $(cat "$work/appstream.txt")"
for page in "$root"/usr/share/man/man1/*.1.gz; do
    LC_ALL=C.UTF-8 man --warnings -l "$page" >"$work/page.txt" 2>"$work/man.txt"
    [ -s "$work/man.txt" ] && fail "man -l ${page##*/}: $(cat "$work/man.txt")"
    case ${page##*/} in
    tourbook.1.gz | tourbook-export.1.gz)
        grep -qF /usr/share/tourbook "$work/page.txt" || fail "${page##*/} does not name /usr/share/tourbook"
        ;;
    esac
done

note "started from the menu: the launcher of the installed entry, on an invisible X server"
home=$work/home
data=$work/home/Tourbook
mkdir -p "$home"
(cd "$home" && exec env -u WAYLAND_DISPLAY HOME="$home" XDG_CONFIG_HOME="$home/.config" TOURBOOK_DATA_DIR="$data" \
    LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb "$root$launcher") >"$work/program.txt" 2>&1 &
pid=$!
window=$(timeout 30 xdotool search --all --sync --onlyvisible --pid "$pid" --name '^Tourbook$' 2>/dev/null | head -n 1)
if [ -z "$window" ]; then
    fail "the installed program showed no main window"
    cat "$work/program.txt" >&2
else
    sleep 1
    xdotool search --all --onlyvisible --pid "$pid" --name '^System Error$' >/dev/null 2>&1 &&
        fail "the installed program did not find its custom-control library: $(cat "$work/program.txt")"
    # The desktop matches the window to its entry by the window's class.
    xprop -id "$window" WM_CLASS | grep -q '"tourbook"' ||
        fail "the window's class is not the entry's StartupWMClass: $(xprop -id "$window" WM_CLASS)"
    [ -e "$data/types.tbk" ] && [ -e "$data/data.tbk" ] ||
        fail "the first start did not fill the data folder $data"
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
pid=

note "removed with dpkg: nothing is left"
dpkgRoot -r tourbook >"$work/dpkg.txt" 2>&1 || fail "dpkg --root -r: $(cat "$work/dpkg.txt")"
left=$(find "$root/usr" -not -type d 2>/dev/null)
[ -z "$left" ] || fail "files left after removal: $left"

[ "$failures" -eq 0 ] && echo "package: all checks passed"
exit $((failures > 0))
