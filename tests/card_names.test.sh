#!/bin/sh
# SPDX-License-Identifier: MIT
# Names in other scripts on the card (headless): each typed name is drawn with real glyphs,
# as in its reference picture (the name box, cut out of the screenshot).
#   tests/card_names.test.sh TAVRIN          compare with tests/reference/card_names/
#   TAVRIN_UPDATE_GOLDEN=1 tests/card_names.test.sh TAVRIN   rewrite the references
set -u
. "$(dirname "$0")/lib/setup.sh"
setup_test "$1" card-names compare convert
refs=$(cd "$(dirname "$0")" && pwd)/reference/card_names

# id name, one a line
cat >"$work/names" <<'NAMES'
cyrillic Юля
greek Ελένη
chinese 陈静
arabic محمد
devanagari अनन्या
emoji Mia👩‍👩‍👧‍👦
latin Sam
NAMES

# One launch: the card page, a name, Done, a screenshot; back to the level select and in again.
{
    echo "wait 5"
    echo "tap 367 234"
    echo "wait 1.1"
    while read -r id name; do
        echo "tap 135 322"
        echo "wait 1.1"
        echo "tap 384 402"
        echo "type $name"
        echo "enter"
        echo "expect text $name"
        echo "screenshot $work/$id.png"
        echo "tap 84 962"
        echo "wait 1.1"
    done <"$work/names"
} >"$work/names.qa"
LD_DEBUG=files "$tavrin" --headless --script "$work/names.qa" >"$work/out" 2>"$work/err" ||
    { echo "FAIL: the script failed: $(grep -v '^ *[0-9]*:' "$work/err")" >&2; exit 1; }
grep -q 'file=libharfbuzz' "$work/err" || fail "the names were drawn without opening HarfBuzz"

# A run that draws no such name never loads the text libraries (start-up stays cheap).
printf 'wait 5\ntap 367 234\nwait 1.1\ntap 135 322\nwait 1.1\ntap 384 402\ntype Sam\nenter\n' >"$work/latin.qa"
LD_DEBUG=files "$tavrin" --headless --script "$work/latin.qa" >/dev/null 2>"$work/latin.err" ||
    fail "the Latin name script failed"
libs='harfbuzz|fribidi|freetype|fontconfig'
if grep -Eq "file=lib($libs)" "$work/latin.err"; then
    fail "a Latin name loaded the text libraries: $(grep -Eo "file=lib($libs)[^ ]*" "$work/latin.err" | sort -u)"
fi

ids=$(cut -d' ' -f1 "$work/names")
for id in $ids; do
    convert "$work/$id.png" -crop 390x62+190+590 +repage "$work/$id.box.png"
    if [ "${TAVRIN_UPDATE_GOLDEN:-}" = 1 ]; then
        cp "$work/$id.box.png" "$refs/$id.png"
        continue
    fi
    d=$(rmse "$work/$id.box.png" "$refs/$id.png")
    awk -v d="${d:-1}" 'BEGIN { exit !(d < 0.01) }' || fail "$id: the name box differs from its reference (RMSE ${d:-?})"
done
# The tolerance tells names apart: every box is far from every other name's reference.
for id in $ids; do
    for other in $ids; do
        [ "$id" = "$other" ] && continue
        d=$(rmse "$work/$id.box.png" "$refs/$other.png")
        awk -v d="${d:-0}" 'BEGIN { exit !(d > 0.03) }' || fail "$id looks like $other (RMSE ${d:-?})"
    done
done
[ "$failures" -eq 0 ] || exit 1
echo "card names: all as their references"
