#!/bin/sh
# SPDX-License-Identifier: MIT
# `cmake --install` puts the binary, the assets, the menu entry, the software-centre listing,
# the manual page and the icons under a prefix; they pass the freedesktop checkers, carry the
# build's version, the installed binary finds the installed assets on its own, and the uninstall
# step takes it all away again.
#   tests/desktop_install.test.sh TAVRIN   (TAVRIN in its build folder)
set -u
tavrin=$1
case $tavrin in /*) ;; *) tavrin=$(pwd)/$tavrin ;; esac
build=$(dirname "$tavrin")
src=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-install.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# A /usr-like tree, so that appstreamcli can check the listing against the files beside it.
root=$work/root
prefix=$root/usr
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { echo "FAIL: cmake --install: $(cat "$work/install.log")" >&2; exit 1; }

id=org.tavrin.Tavrin
desktop=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml
man=$prefix/share/man/man6/tavrin.6
for f in bin/tavrin share/applications/$id.desktop share/metainfo/$id.metainfo.xml share/man/man6/tavrin.6 \
    share/icons/hicolor/scalable/apps/$id.svg share/doc/tavrin/LICENSE share/tavrin/assets/LICENSES.md \
    share/tavrin/assets/mainscreen_bg.png share/tavrin/assets/bg_music.mp3 share/tavrin/assets/qa/demo.qa; do
    [ -f "$prefix/$f" ] || fail "not installed: $f"
done
[ -x "$prefix/bin/tavrin" ] || fail "the installed binary cannot be run"

# The version: the build's CMake project version, everywhere it is shown.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
out=$("$prefix/bin/tavrin" --version 2>&1)
code=$?
[ $code -eq 0 ] && [ "$out" = "tavrin $version" ] || fail "tavrin --version: exit $code, printed '$out', expected 'tavrin $version'"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the listing has no release $version"
[ "$(sed -n 's/<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n 1 | tr -d ' ')" = "$version" ] ||
    fail "the listing's newest release is not $version"
grep -q "^\.TH TAVRIN 6 .*\"Tavrin $version\"" "$man" || fail "the manual page is not for version $version: $(grep '^\.TH' "$man")"

# The checkers of the freedesktop formats.
desktop-file-validate "$desktop" >"$work/dfv" 2>&1 || fail "desktop-file-validate: $(cat "$work/dfv")"
appstreamcli validate --no-net "$metainfo" >"$work/asv" 2>&1 || fail "appstreamcli validate: $(cat "$work/asv")"
appstreamcli validate-tree --no-net "$root" >"$work/ast" 2>&1 || fail "appstreamcli validate-tree: $(cat "$work/ast")"
grep -qx "Exec=tavrin" "$desktop" || fail ".desktop does not start tavrin"
grep -qx "Icon=$id" "$desktop" || fail ".desktop does not name the icon $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the listing does not name the menu entry"
grep -q '<content_rating type="oars-1.1"' "$metainfo" || fail "the listing has no content rating"

# Manual page: formats without a warning and names the options.
groff -man -Tascii -P-cbou -ww "$man" >"$work/man.txt" 2>"$work/man.err" || fail "groff failed on the manual page"
[ ! -s "$work/man.err" ] || fail "manual page warnings: $(cat "$work/man.err")"
for want in "tavrin - a banking game for children" "--headless" "--script FILE" "--version" "EXIT STATUS"; do
    grep -qF -- "$want" "$work/man.txt" || fail "the manual page lacks '$want'"
done

# Icons: a PNG of its own size in each hicolor folder, and the scalable one is SVG.
be32() { od -An -tu1 -j "$2" -N 4 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'; }
for size in 16 32 48 64 128 256 512; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
    if [ ! -f "$png" ]; then
        fail "no ${size}x${size} icon"
        continue
    fi
    head -c 8 "$png" | od -An -c | grep -q "P   N   G" || fail "the ${size}x${size} icon is not a PNG"
    [ "$(be32 "$png" 16)x$(be32 "$png" 20)" = "${size}x${size}" ] ||
        fail "the ${size}x${size} icon is $(be32 "$png" 16)x$(be32 "$png" 20)"
done
grep -q "<svg " "$prefix/share/icons/hicolor/scalable/apps/$id.svg" || fail "the scalable icon is not SVG"
! grep -q "<text" "$prefix/share/icons/hicolor/scalable/apps/$id.svg" || fail "the scalable icon depends on fonts"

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

# Uninstall (what `cmake --build BUILD --target uninstall` runs): every installed file goes, and
# so do the game's own folders; a file of someone else's stays.
echo "not ours" >"$prefix/share/applications/other.desktop"
cmake -DMANIFEST="$build/install_manifest.txt" -P "$src/tools/cmake/uninstall.cmake" >"$work/uninstall.log" 2>&1 ||
    fail "uninstall: $(cat "$work/uninstall.log")"
left=$(find "$root" -type f ! -name other.desktop)
[ -z "$left" ] || fail "left after uninstall: $left"
for d in share/tavrin share/doc/tavrin; do [ ! -e "$prefix/$d" ] || fail "$d is left after uninstall"; done
[ -f "$prefix/share/applications/other.desktop" ] || fail "uninstall removed a file it had not installed"

[ "$failures" -eq 0 ] || exit 1
echo "desktop install: all good"
