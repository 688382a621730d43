#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages the build, the game and the tests need, if any are missing.
# Usage: tools/deps.sh build|test     the native build (and its tests)
#        tools/deps.sh PACKAGE...     just these packages
set -euo pipefail
build=(cmake ninja-build g++ pkg-config libstb-dev libsdl2-dev libsdl2-mixer-dev libfreetype-dev libharfbuzz-dev
       libfribidi-dev libfontconfig-dev gettext)
test=(clang-format clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth x11-apps x11-utils xdotool
      imagemagick mesa-utils desktop-file-utils appstream groff-base sox libsox-fmt-mp3 unicode-data python3-pil
      python3-icu)
case "${1:-build}" in
  build) want=("${build[@]}") ;;
  test) want=("${build[@]}" "${test[@]}") ;;
  *) want=("$@") ;;
esac
missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q -o DPkg::Lock::Timeout=600 "${missing[@]}"
