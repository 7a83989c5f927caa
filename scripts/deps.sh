#!/usr/bin/env bash
# Installs the Debian packages Tourbook needs to build, run and test.
# Usage: scripts/deps.sh [build|run|test|lint|bench]
set -euo pipefail
what=${1:-test}
pkgs=(cmake g++ make ninja-build pkg-config qt6-base-dev libgl-dev libxlsxwriter-dev fonts-dejavu-core)
case "$what" in
  run) ;;
  test) pkgs+=(libgtest-dev libgmock-dev clang libclang-rt-14-dev xvfb xdotool xclip x11-utils imagemagick dbus at-spi2-core python3-pyatspi desktop-file-utils
        appstream lintian dpkg-dev man-db groff-base shared-mime-info
        clang-format clang-tidy libbenchmark-dev python3-vobject poppler-utils fonts-dejavu-core) ;;
  lint) pkgs+=(libgtest-dev libgmock-dev clang clang-format clang-tidy libbenchmark-dev) ;;
  bench) pkgs+=(libbenchmark-dev hyperfine sqlite3 time) ;;
esac
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  echo "deps.sh: installing ${missing[*]}"
  $SUDO apt-get update -qq || true
  $SUDO apt-get install -y -qq "${missing[@]}"
fi
