#!/usr/bin/env bash
# The desktop launcher starts the program in one folder, whatever the
# machine has: Tourbook in the documents folder that the user's
# user-dirs.dirs names (Documents in the home folder without one), with or
# without the xdg-user-dir tool, and fills it with the shipped data once.
#
# Usage: launcher_test.sh LAUNCHER TOURBOOK DATA_DIR
#   LAUNCHER  the launcher as configured for an installation
#   TOURBOOK  the program, as built
#   DATA_DIR  the data files that ship
set -uo pipefail
launcher=$(readlink -f "$1")
program=$(readlink -f "$2")
data=$(readlink -f "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# An installation's layout: the launcher finds the program and the data
# from its own place.
prefix=$work/prefix
mkdir -p "$prefix/libexec/tourbook" "$prefix/bin" "$prefix/share/tourbook/samples"
install -m 755 "$launcher" "$prefix/libexec/tourbook/tourbook-launch"
ln -s "$program" "$prefix/bin/tourbook"
cp "$data"/*.tbk "$prefix/share/tourbook/"
cp "$data"/samples/*.tbs "$prefix/share/tourbook/samples/"

# A PATH with the basic tools and, when asked, an xdg-user-dir that answers
# as the real one does without a user-dirs.dirs: the home folder.
tools=$work/tools
mkdir -p "$tools/with" "$tools/without"
for t in sh dirname readlink mkdir cp; do
    ln -s "$(command -v "$t")" "$tools/with/$t"
    ln -s "$(command -v "$t")" "$tools/without/$t"
done
printf '#!/bin/sh\necho "$HOME"\n' >"$tools/with/xdg-user-dir"
chmod +x "$tools/with/xdg-user-dir"

# Runs the launcher in a home of its own; prints the folder the program was
# started in.
launch() { # home tools-kind [user-dirs text]
    local home=$1
    mkdir -p "$home/.config"
    [ -n "${3:-}" ] && printf '%s\n' "$3" >"$home/.config/user-dirs.dirs"
    env -i HOME="$home" PATH="$tools/$2" "$prefix/libexec/tourbook/tourbook-launch" --data-folder
}

for kind in with without; do
    home=$work/home-$kind
    got=$(launch "$home" "$kind")
    [ "$got" = "$home/Documents/Tourbook" ] ||
        fail "$kind xdg-user-dir, no user-dirs.dirs: $got, not $home/Documents/Tourbook"
    for f in types.tbk regions.tbk states.tbk naca_rgs.tbk naca_sts.tbk data.tbk \
        clubs-rock.tbs; do
        [ -e "$home/Documents/Tourbook/$f" ] || fail "$kind xdg-user-dir: $f was not copied"
    done

    home=$work/papers-$kind
    got=$(launch "$home" "$kind" 'XDG_DOCUMENTS_DIR="$HOME/Papiere"')
    [ "$got" = "$home/Papiere/Tourbook" ] ||
        fail "$kind xdg-user-dir, user-dirs.dirs naming Papiere: $got"
    [ -e "$home/Papiere/Tourbook/data.tbk" ] || fail "$kind xdg-user-dir: Papiere not filled"
done

# The user's database is kept on the next start; a missing table comes back.
home=$work/home-with
printf 'mine' >"$home/Documents/Tourbook/data.tbk"
rm "$home/Documents/Tourbook/states.tbk"
launch "$home" with >/dev/null
[ "$(cat "$home/Documents/Tourbook/data.tbk")" = mine ] || fail "the user's database was replaced"
[ -e "$home/Documents/Tourbook/states.tbk" ] || fail "a missing table was not put back"

# TOURBOOK_DATA_DIR names the folder outright.
got=$(env -i HOME="$work/home-with" PATH="$tools/without" TOURBOOK_DATA_DIR="$work/elsewhere" \
    "$prefix/libexec/tourbook/tourbook-launch" --data-folder)
[ "$got" = "$work/elsewhere" ] || fail "TOURBOOK_DATA_DIR: $got"

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "PASS"
