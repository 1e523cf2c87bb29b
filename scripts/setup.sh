#!/usr/bin/env bash
# Installs what building and testing Darvex needs, with apt-get, when it is missing; with
# --bench also the peers the benchmarks time Darvex against (bsdtar). Quick when everything is
# already there.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

need=()
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

for p in cmake g++ make g++-mingw-w64-i686 googletest libcli11-dev nlohmann-json3-dev \
         libstb-dev clang libclang-rt-14-dev clang-format-14 clang-tidy-14 dpkg-dev tmux \
         util-linux help2man lintian man-db wine wine32:i386 fonts-wine xvfb xauth imagemagick \
         x11-utils xdotool tar time; do
  have_pkg "$p" || need+=("$p")
done
if [ "${1:-}" = "--bench" ]; then
  for p in libarchive-tools; do
    have_pkg "$p" || need+=("$p")
  done
fi

[ ${#need[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
say "installing ${need[*]}"
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${need[@]}"

# MinGW's posix thread model gives std::thread and friends; make it the default.
for tool in i686-w64-mingw32-g++ i686-w64-mingw32-gcc; do
  if [ -x "/usr/bin/$tool-posix" ]; then
    $SUDO update-alternatives --set "$tool" "/usr/bin/$tool-posix" >/dev/null 2>&1 || true
  fi
done
