#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes po/tavrin.pot from the texts marked in the code (tr, trc, trn) with xgettext, brings
# every po/LL.po up to date with it (msgmerge) and makes the pseudo-language po/en-XA.po.
# Usage: tools/text/update_po.sh [--check]   (--check: fails when tavrin.pot is not up to date)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
sources=$(ls app/*.cpp screens/*.cpp levels/*.cpp platform/sdl/desktop_services.cpp platform/web/web_host.cpp | LC_ALL=C sort)
pot=$(mktemp)
trap 'rm -f "$pot"' EXIT
# shellcheck disable=SC2086
xgettext --from-code=UTF-8 --language=C++ --keyword=tr --keyword=trc:1c,2 --keyword=trn:1,2 \
    --add-comments=TRANSLATORS: --package-name=tavrin --msgid-bugs-address=https://tavrin.org/ \
    --no-wrap --add-location=file --sort-by-file -o "$pot" $sources
# The words drawn in pictures, from the asset generators.
xgettext --from-code=UTF-8 --language=Python --keyword=_ --keyword=pgettext:1c,2 --join-existing \
    --add-comments=TRANSLATORS: --no-wrap --add-location=file --sort-by-file -o "$pot" \
    tools/assets/gen_menus.py tools/assets/gen_atm.py tools/assets/gen_shop.py tools/assets/gen_voice_lang.py
# The creation date changes every run; a fixed one keeps the file the same for the same texts.
sed -i 's/^"POT-Creation-Date: .*\\n"$/"POT-Creation-Date: 2026-01-01 00:00+0000\\n"/' "$pot"
if [ "${1:-}" = "--check" ]; then
    if ! diff -u po/tavrin.pot "$pot"; then
        echo "po/tavrin.pot is not up to date: run tools/text/update_po.sh" >&2
        exit 1
    fi
    exit 0
fi
cp "$pot" po/tavrin.pot
for po in po/*.po; do
    [ "$(basename "$po")" = "en-XA.po" ] && continue
    msgmerge --quiet --no-wrap --no-fuzzy-matching --update --backup=none "$po" po/tavrin.pot
done
/usr/bin/python3 tools/text/gen_pseudo_po.py po/tavrin.pot > po/en-XA.po
