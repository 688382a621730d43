#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages the build, the game, the tests and the asset generators need, if
# any are missing.
# Usage: tools/deps.sh build         the native build
#        tools/deps.sh assets        what tools/gen_assets needs
#        tools/deps.sh web           the browser build (Emscripten)
#        tools/deps.sh test          all of the above and what every test needs
#        tools/deps.sh PACKAGE...    just these packages
set -euo pipefail
build=(cmake ninja-build g++ pkg-config libstb-dev libsdl2-dev libsdl2-mixer-dev libfreetype-dev libharfbuzz-dev
       libfribidi-dev libfontconfig-dev zlib1g-dev gettext)
assets=(librsvg2-bin python3 python3-pil python3-fonttools pngquant sox libsox-fmt-mp3 lame opus-tools
        fonts-quicksand fonts-comfortaa fonts-sil-andika fonts-cabinsketch fonts-comic-neue
        fonts-noto-color-emoji fonts-noto-core fonts-noto-cjk festival festvox-us-slt-hts unicode-data
        gettext unicode-cldr-core python3-icu espeak-ng festvox-ru festvox-hi-nsk libraqm0)
web=(emscripten nodejs npm brotli python3 python3-fonttools libstb-dev cmake ninja-build gettext opus-tools lame)
# Fonts: DejaVu draws what the bundled fonts lack in the desktop tests (Georgian); the browser
# test draws emoji in colour with Noto Color Emoji.
test=(clang-format clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth x11-apps x11-utils x11-xserver-utils xdotool
      imagemagick mesa-utils desktop-file-utils appstream groff-base sox libsox-fmt-mp3 opus-tools unicode-data python3-pil
      chromium fonts-dejavu-core fonts-noto-color-emoji git pocketsphinx pocketsphinx-en-us strace python3-icu)
case "${1:-build}" in
  build) want=("${build[@]}") ;;
  assets) want=("${assets[@]}") ;;
  web) want=("${web[@]}") ;;
  test) want=("${build[@]}" "${assets[@]}" "${web[@]}" "${test[@]}") ;;
  *) want=("$@") ;;
esac
missing=()
for p in "${want[@]}"; do
  # A node.js from elsewhere brings its own npm (Debian's would clash with it).
  [ "$p" = npm ] && command -v npm >/dev/null && continue
  case " ${missing[*]} " in *" $p "*) continue ;; esac
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q -o DPkg::Lock::Timeout=600 "${missing[@]}"
