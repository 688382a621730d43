#!/bin/sh
# SPDX-License-Identifier: MIT
# The 3:4 game in windows of another shape (Xvfb, 1920x1080 screen): a 1600x900 window and F11
# full screen show the game in the largest 3:4 area, centred, with bars of one colour beside
# it; a click on a bar does nothing and a click on Play still plays. F11 again gives the
# window back. The window has the game's icon.
#   tests/desktop_letterbox.test.sh TAVRIN
set -u
xvfb_run=$(cd "$(dirname "$0")" && pwd)/lib/xvfb_run.sh
tavrin=$1
case $tavrin in /*) ;; *) tavrin=$(pwd)/$tavrin ;; esac
for tool in Xvfb xdotool xprop import convert; do
    command -v $tool >/dev/null || { echo "FAIL: $tool is missing (./test installs it)" >&2; exit 1; }
done

if [ "${2:-}" != --in-x ]; then
    work=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-letterbox.XXXXXX")
    trap 'rm -rf "$work"' EXIT INT TERM
    "$xvfb_run" 1920x1080x24 "$0" "$tavrin" --in-x "$work"
    exit $?
fi

# --- inside the X server ----------------------------------------------------------------------
work=$3
log=$work/game.err
test_name="desktop letterbox"
. "$(dirname "$0")/lib/xwindow.sh"

export SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0

# check_box NAME W H: a shot of the window (W x H) whose game area is 3:4 within a pixel,
# centred, as large as fits, with bars of one colour on both sides
check_box() {
    geometry
    [ "$WIDTH" = "$2" ] && [ "$HEIGHT" = "$3" ] || fail "$1: the window is ${WIDTH}x$HEIGHT, not $2x$3"
    shot "$1"
    # The game: what is left once the bars (the colour of the corner) are trimmed away.
    box=$(convert "$work/$1.png" -trim -format '%w %h %X %Y' info: | tr -d +)
    set -- "$1" "$2" "$3" $box
    gw=$4 gh=$5 gx=$6
    awk -v w="$gw" -v h="$gh" 'BEGIN { d = w * 4 / 3 - h; exit !(d <= 4 / 3 && d >= -4 / 3) }' ||
        fail "$1: the game area ${gw}x$gh is not 3:4 within a pixel"
    [ "$gh" -ge $(($3 - 1)) ] || fail "$1: the game area ${gw}x$gh does not fill the height $3"
    left=$gx right=$(($2 - gx - gw))
    [ $((left - right)) -le 1 ] && [ $((right - left)) -le 1 ] ||
        fail "$1: the game is not centred (bars $left and $right wide)"
    for bar in "${left}x$3+0+0" "${right}x$3+$((gx + gw))+0"; do
        colours=$(convert "$work/$1.png" -crop "$bar" +repage -format '%k' info:)
        [ "$colours" = 1 ] || fail "$1: the bar $bar has $colours colours"
    done
}

# play_still_plays NAME: clicks on the bars where a stretched game would have the music switch
# and the more-apps button change nothing; then a click on Play opens the level select (its ad
# request is in the log)
play_still_plays() {
    geometry
    before=$(grep -c "full ad result" "$log")
    y=$((HEIGHT - 140 * HEIGHT / 1024))
    xdotool mousemove --window "$wid" $((160 * WIDTH / 768)) "$y" click 1
    sleep 1.2
    xdotool mousemove --window "$wid" $((575 * WIDTH / 768)) "$y" click 1
    sleep 1.2
    grep -q "^b isMusicOn 0" "$data/store" && fail "$1: a click on a bar switched the music off"
    grep -q "grown-ups' gate" "$log" && fail "$1: a click on a bar pressed more apps"
    click 367 234
    i=0
    while [ "$(grep -c "full ad result" "$log")" -eq "$before" ] && [ $i -lt 20 ]; do
        sleep 0.25
        i=$((i + 1))
    done
    [ "$(grep -c "full ad result" "$log")" -gt "$before" ] || fail "$1: a click on Play did not play"
}

data=$work/data
"$tavrin" --window 1600x900 --data-dir "$data" --verbose 2>"$log" &
pid=$!
wid=$(timeout 30 xdotool search --sync --name '^Tavrin$' | head -n 1)
[ -n "$wid" ] || { fail "no window titled Tavrin"; finish; }
sleep 6 # the splash, then the main menu's buttons settle
# The window carries the game's icon itself (no desktop file is installed here).
xprop -id "$wid" _NET_WM_ICON | head -n 2 | grep -Eq 'Icon \([0-9]+ x [0-9]+\)' ||
    fail "the window has no icon: $(xprop -id "$wid" _NET_WM_ICON | head -n 2)"
check_box wide 1600 900
play_still_plays wide

# F11: full screen, the game pillarboxed the same way; Escape and Return quit from the menu.
logged "dialog: Do you like Tavrin?" 5 && xdotool key Escape
sleep 1
xdotool key Escape # back to the main menu
sleep 3
xdotool key F11
sleep 1
check_box fullscreen 1920 1080
play_still_plays fullscreen
xdotool key F11
sleep 1
geometry
[ "$WIDTH" = 1600 ] && [ "$HEIGHT" = 900 ] || fail "F11 again did not give the 1600x900 window back (${WIDTH}x$HEIGHT)"
finish
