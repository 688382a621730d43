#!/bin/sh
# SPDX-License-Identifier: MIT
# The shop in a landscape window (Xvfb, 1366x768): shown turned upright in the largest 4:3 area,
# centred, it looks like the headless shop turned a quarter turn anticlockwise (and not like it
# turned the other way); an item dragged with the mouse to the cart is bought. The main menu
# before it stays upright in its 3:4 area.
#   tests/desktop_shop_turned.test.sh TAVRIN
set -u
tavrin=$1
case $tavrin in /*) ;; *) tavrin=$(pwd)/$tavrin ;; esac
for tool in xvfb-run xdotool import convert compare; do
    command -v $tool >/dev/null || { echo "FAIL: $tool is missing (./test installs it)" >&2; exit 1; }
done

if [ "${2:-}" != --in-x ]; then
    work=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-shop-turned.XXXXXX")
    trap 'rm -rf "$work"' EXIT INT TERM
    xvfb-run -a -s "-screen 0 1366x768x24" "$0" "$tavrin" --in-x "$work"
    exit $?
fi

# --- inside the X server ----------------------------------------------------------------------
work=$3
log=$work/game.err
test_name="desktop shop turned"
. "$(dirname "$0")/lib/xwindow.sh"

export SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0
store='tavrin-store 1
b isGameLaunchFirstTime 1
b isMusicOn 1
b isSoundOn 1
i isReviewCancle 1
i Current_Balence 200
end'

# The headless shop, upright, with the same seed; turned both ways.
mkdir -p "$work/ref"
printf '%s\n' "$store" >"$work/ref/store"
cat >"$work/ref.qa" <<'QA'
wait 5
tap 367 234
wait 1.1
tap 633 297
wait 5
screenshot shop.png
QA
(cd "$work" && "$tavrin" --headless --seed 3 --data-dir "$work/ref" --script "$work/ref.qa" >/dev/null 2>&1) ||
    { fail "the headless reference run failed"; finish; }
convert "$work/shop.png" -rotate -90 "$work/ref-turned.png"
convert "$work/shop.png" -rotate 90 "$work/ref-wrong.png"

data=$work/data
mkdir -p "$data"
printf '%s\n' "$store" >"$data/store"
"$tavrin" --window 1366x768 --seed 3 --data-dir "$data" --verbose 2>"$log" &
pid=$!
wid=$(timeout 30 xdotool search --sync --name '^Tavrin$' | head -n 1)
[ -n "$wid" ] || { fail "no window titled Tavrin"; finish; }
sleep 6
geometry
[ "$WIDTH" = 1366 ] && [ "$HEIGHT" = 768 ] || fail "the window is ${WIDTH}x$HEIGHT, not 1366x768"
# The main menu: upright, 576 x 768 in the middle.
shot menu
menu_box=$(convert "$work/menu.png" -trim -format '%w %h' info:)
[ "$menu_box" = "576 768" ] || fail "the main menu is not in its 3:4 area: $menu_box"
click 367 234
sleep 1.5
logged "dialog: Do you like Tavrin?" 1 && xdotool key Escape && sleep 0.5
click 633 297
sleep 6

# The turned shop: 1024 x 768 from x = 171.
shot shop
convert "$work/shop.png" -crop 1024x768+171+0 +repage "$work/game.png"
box=$(convert "$work/shop.png" -trim -format '%w %h %X' info: | tr -d +)
[ "$box" = "1024 768 171" ] || fail "the shop is not in the centred 4:3 area: $box"
near=$(rmse "$work/game.png" "$work/ref-turned.png")
far=$(rmse "$work/game.png" "$work/ref-wrong.png")
echo "shop: difference $near to the headless shop turned, $far turned the other way"
awk -v n="${near:-1}" -v f="${far:-0}" 'BEGIN { exit !(n < 0.08 && n * 3 < f) }' ||
    fail "the window's shop is not the headless shop turned (difference $near, turned the other way $far)"

# Drag the first item (design 574, 711) to the cart (design 230, 627): a design point (x, y)
# stands at (171 + 1024 - y, 768 - x) of the window.
xdotool mousemove --window "$wid" $((171 + 1024 - 711)) $((768 - 574)) mousedown 1
for step in 1 2 3 4 5 6 7 8; do
    x=$((171 + 1024 - 711 + (711 - 627) * step / 8))
    y=$((768 - 574 + (574 - 230) * step / 8))
    xdotool mousemove --window "$wid" "$x" "$y"
    sleep 0.05
done
xdotool mouseup 1
sleep 1
balance=$(sed -n 's/^i Current_Balence //p' "$data/store")
case $balance in
    110 | 120 | 130) ;;
    *) fail "the dragged item was not bought: the balance is ${balance:-missing}, not 200 less \$70-\$100" ;;
esac
shot bought
finish
