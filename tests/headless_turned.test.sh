#!/bin/sh
# SPDX-License-Identifier: MIT
# A headless script in a landscape window (--window 1024x768): the same taps, drags and prints
# as in the portrait window; the shop's screenshot is the portrait one turned a quarter turn
# anticlockwise, and the level select before it is stretched upright as ever.
#   tests/headless_turned.test.sh TAVRIN
set -u
. "$(dirname "$0")/lib/setup.sh"
setup_test "$1" turned convert compare

cat >"$work/shop.qa" <<'QA'
wait 5
tap 367 234
wait 1.1
screenshot level.png
tap 633 297
wait 5
screenshot shop.png
print texts
down 574 711
move 400 650
move 230 627
up 230 627
print store Current_Balence
print texts
QA
for shape in portrait:768x1024 landscape:1024x768; do
    name=${shape%%:*}
    mkdir -p "$work/$name/data"
    printf 'tavrin-store 1\ni Current_Balence 200\nb isGameLaunchFirstTime 1\ni isReviewCancle 1\nend\n' >"$work/$name/data/store"
    (cd "$work/$name" && "$tavrin" --headless --seed 4 --window "${shape#*:}" --data-dir data --script "$work/shop.qa" >out 2>err) ||
        fail "$name: the script failed: $(cat "$work/$name/err")"
done
cmp -s "$work/portrait/out" "$work/landscape/out" ||
    fail "the landscape window printed other facts: $(diff "$work/portrait/out" "$work/landscape/out")"
grep -q '^store Current_Balence: 1[0-3]0$' "$work/landscape/out" ||
    fail "the dragged item was not bought: $(grep Current_Balence "$work/landscape/out")"

size=$(convert "$work/landscape/shop.png" -format '%wx%h' info:)
[ "$size" = 1024x768 ] || fail "the landscape shop screenshot is $size"
convert "$work/portrait/shop.png" -rotate -90 "$work/turned.png"
convert "$work/portrait/shop.png" -rotate 90 "$work/wrong.png"
near=$(rmse "$work/landscape/shop.png" "$work/turned.png")
far=$(rmse "$work/landscape/shop.png" "$work/wrong.png")
awk -v n="${near:-1}" -v f="${far:-0}" 'BEGIN { exit !(n < 0.01 && n * 10 < f) }' ||
    fail "the landscape shop is not the portrait one turned (difference $near, the other way $far)"
# The level select is not turned: the portrait picture stretched over the landscape window.
convert "$work/portrait/level.png" -resize '1024x768!' "$work/stretched.png"
near=$(rmse "$work/landscape/level.png" "$work/stretched.png")
awk -v n="${near:-1}" 'BEGIN { exit !(n < 0.05) }' ||
    fail "the landscape level select is not the portrait one stretched (difference $near)"

[ "$failures" -eq 0 ] || exit 1
echo "headless turned: all good"
