#!/bin/sh
# SPDX-License-Identifier: MIT
# `cmake --install` puts the binary, the assets, the .desktop file and the icon under a
# prefix, and the installed binary finds the installed assets on its own.
#   tests/desktop_install.test.sh TAVRIN   (TAVRIN in its build folder)
set -u
tavrin=$1
case $tavrin in /*) ;; *) tavrin=$(pwd)/$tavrin ;; esac
build=$(dirname "$tavrin")
work=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-install.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { echo "FAIL: cmake --install: $(cat "$work/install.log")" >&2; exit 1; }

for f in bin/tavrin share/applications/tavrin.desktop share/icons/hicolor/256x256/apps/tavrin.png \
    share/tavrin/assets/mainscreen_bg.png share/tavrin/assets/bg_music.mp3 share/tavrin/assets/qa/demo.qa; do
    [ -f "$prefix/$f" ] || fail "not installed: $f"
done
[ -x "$prefix/bin/tavrin" ] || fail "the installed binary cannot be run"

desktop=$prefix/share/applications/tavrin.desktop
grep -qx "Exec=tavrin" "$desktop" || fail ".desktop does not start tavrin"
grep -qx "Icon=tavrin" "$desktop" || fail ".desktop does not name the icon tavrin"
grep -qx "Type=Application" "$desktop" || fail ".desktop is not an application"
head -c 8 "$prefix/share/icons/hicolor/256x256/apps/tavrin.png" | od -An -c | grep -q "P   N   G" ||
    fail "the icon is not a PNG"

# The installed copy of the bundled demo is told apart from the source tree's.
printf 'print store AdScaleRatio\n' >"$prefix/share/tavrin/assets/qa/demo.qa"
mkdir "$work/run"
for how in path name; do
    if [ $how = path ]; then
        out=$(cd "$work/run" && env -u TAVRIN_ASSETS "$prefix/bin/tavrin" --headless 2>&1)
    else
        out=$(cd "$work/run" && env -u TAVRIN_ASSETS PATH="$prefix/bin:$PATH" tavrin --headless 2>&1)
    fi
    [ "$out" = "store AdScaleRatio: 1" ] || fail "started by $how, the installed binary did not use its assets: $out"
done

[ "$failures" -eq 0 ] || exit 1
echo "desktop install: all good"
