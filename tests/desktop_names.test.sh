#!/bin/sh
# SPDX-License-Identifier: MIT
# A name in another script typed into the card's name box of the real window (Xvfb, xdotool
# key events through SDL's text input) shows real glyphs from the bundled fonts: the box looks
# like the headless picture of the name (the same faces, whatever fonts the machine has), not
# like boxes for missing glyphs.
#   tests/desktop_names.test.sh TAVRIN
set -u
xvfb_run=$(cd "$(dirname "$0")" && pwd)/lib/xvfb_run.sh
tavrin=$1
case $tavrin in /*) ;; *) tavrin=$(pwd)/$tavrin ;; esac
for tool in Xvfb xdotool xmodmap import compare convert; do
    command -v $tool >/dev/null || { echo "FAIL: $tool is missing (./test installs it)" >&2; exit 1; }
done
name="Юля"
missing=$(printf '\356\200\200\356\200\201\356\200\202') # U+E000..E002: no font has them: boxes

if [ "${2:-}" != --in-x ]; then
    work=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-desktop-names.XXXXXX")
    trap 'rm -rf "$work"' EXIT INT TERM
    # Headless references: the name, and as many boxes.
    for ref in name missing; do
        eval "text=\$$ref"
        printf 'wait 5\ntap 367 234\nwait 2.5\ntap 135 322\nwait 2\ntap 384 402\ntype %s\nscreenshot %s\n' \
            "$text" "$work/$ref.png" >"$work/$ref.qa"
        "$tavrin" --headless --script "$work/$ref.qa" >/dev/null ||
            { echo "FAIL: the headless reference run failed" >&2; exit 1; }
        convert "$work/$ref.png" -crop 390x62+190+590 +repage "$work/$ref.box.png"
    done
    "$xvfb_run" 1024x1100x24 "$0" "$tavrin" --in-x "$work"
    exit $?
fi

# --- inside the X server ----------------------------------------------------------------------
work=$3
log=$work/game.err
mkdir -p "$work/data"
# A player who has rated the game already: no review question on the way.
printf 'tavrin-store 1\nb isGameLaunchFirstTime 1\nb isMusicOn 1\ni isReviewCancle 1\nb isSoundOn 1\nend\n' \
    >"$work/data/store"
# Keys for the name's letters, bound before the game starts: else xdotool remaps a spare key for
# each letter, and a loaded game may read a key after its mapping has changed (a wrong letter).
xmodmap -e "keycode 200 = Cyrillic_yu Cyrillic_YU" -e "keycode 201 = Cyrillic_el Cyrillic_EL" \
    -e "keycode 202 = Cyrillic_ya Cyrillic_YA"
export SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0
# OpenGL, which filters between pixels as the headless renderer does (Xvfb's default, SDL's
# software renderer, puts the text on whole pixels: the same glyphs, a little sharper).
"$tavrin" --window 768x1024 --renderer gl --data-dir "$work/data" --verbose 2>"$log" &
pid=$!
fail() {
    echo "FAIL: $*" >&2
    kill "$pid" 2>/dev/null
    echo "--- game log" >&2
    grep -v '^x=' "$log" >&2
    exit 1
}
wid=$(timeout 30 xdotool search --sync --name '^Tavrin$' | head -n 1)
[ -n "$wid" ] || fail "no window titled Tavrin"
click() { xdotool mousemove --window "$wid" "$1" "$((1024 - $2))" click 1; }
rmse() { compare -metric RMSE "$1" "$2" null: 2>&1 | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p'; }

# A loaded machine runs the game's clock slowly: each click is made again until it has worked,
# for up to a minute. The level select logs its opening ("full ad result").
sleep 6
tries=0
until grep -q "full ad result" "$log" || [ $tries -ge 60 ]; do
    [ $((tries % 6)) -eq 0 ] && click 367 234 # play
    sleep 0.5
    tries=$((tries + 1))
done
grep -q "full ad result" "$log" || fail "clicking play did not open the level select"
sleep 3
click 135 322 # the card level
sleep 2.5
tries=0
until grep -q "editBox .* DidBegin" "$log" || [ $tries -ge 120 ]; do
    [ $((tries % 4)) -eq 0 ] && click 384 402 # the name box
    [ $((tries % 16)) -eq 15 ] && click 135 322 # the card level again, where the name page has nothing
    sleep 0.5
    tries=$((tries + 1))
done
grep -q "editBox .* DidBegin" "$log" || fail "clicking the name box did not start editing"
# The letters arrive one by one (later on a loaded machine): look until the box shows them all.
# Xvfb on a machine under heavy load has been seen to lose a key of xdotool's: the name is typed
# afresh then, three times at most, and the pass says how often.
typed=0
matched=0
while [ $typed -lt 3 ] && [ $matched = 0 ]; do
    [ $typed -gt 0 ] && xdotool key --delay 50 BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
    xdotool windowfocus --sync "$wid" type --delay 80 "$name"
    typed=$((typed + 1))
    tries=0
    while [ $tries -lt 30 ]; do
        sleep 0.5
        eval "$(xdotool getwindowgeometry --shell "$wid")"
        import -window root -crop "390x62+$((X + 190))+$((Y + 590))" +repage "$work/window.box.png"
        near=$(rmse "$work/window.box.png" "$work/name.box.png")
        far=$(rmse "$work/window.box.png" "$work/missing.box.png")
        if awk -v n="${near:-1}" -v f="${far:-0}" 'BEGIN { exit !(n < 0.03 && n * 2 < f) }'; then
            matched=1
            break
        fi
        tries=$((tries + 1))
    done
done
if [ $matched = 0 ]; then
    if [ -n "${TAVRIN_KEEP_SHOTS:-}" ]; then
        mkdir -p "$TAVRIN_KEEP_SHOTS"
        cp "$work"/*.box.png "$TAVRIN_KEEP_SHOTS/"
    fi
    fail "the typed name does not look like $name (difference $near, to boxes $far; typed $typed times)"
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo "desktop names: $name shows real glyphs (difference $near, to boxes $far; typed $typed times)"
