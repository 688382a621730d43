#!/bin/sh
# SPDX-License-Identifier: MIT
# `tavrin --script FILE` without --headless: the QA script plays in a real window (Xvfb), in
# real time. It prints what the headless run prints, its screenshots are the window's and
# look like the headless ones, and without a sound device it plays silently, saying so once.
#   tests/desktop_script.test.sh TAVRIN
set -u
xvfb_run=$(cd "$(dirname "$0")" && pwd)/lib/xvfb_run.sh
. "$(dirname "$0")/lib/setup.sh"
setup_test "$1" desktop-script Xvfb compare identify convert
# looks_like A REF OTHER: A is near REF and clearly nearer to it than to OTHER
looks_like() {
    near=$(rmse "$1" "$2")
    far=$(rmse "$1" "$3")
    awk -v n="${near:-1}" -v f="${far:-0}" 'BEGIN { exit !(n < 0.25 && n * 1.5 < f) }'
}

cat >"$work/walk.qa" <<'QA'
wait 3
expect screen Main_Screen
wait 3.5
screenshot shots/menu.png
tap 367 234
wait 2
expect screen Level_Screen
print host
print analytics
screenshot shots/level.png
key back
wait 1.5
expect screen Main_Screen
print audio
QA
waits=10 # seconds of `wait` in walk.qa

mkdir -p "$work/headless" "$work/window"
(cd "$work/headless" && "$tavrin" --headless --window 384x512 --script "$work/walk.qa" >out 2>err) ||
    fail "headless run failed: $(cat "$work/headless/err")"

start=$(date +%s.%N)
(cd "$work/window" &&
    SDL_AUDIODRIVER=no-such-driver ASAN_OPTIONS=detect_leaks=0 \
        "$xvfb_run" 800x800x24 "$tavrin" --window 384x512 --script "$work/walk.qa" >out 2>err)
code=$?
end=$(date +%s.%N)
[ "$code" -eq 0 ] || fail "the script in the window ended with exit code $code: $(cat "$work/window/err")"

cmp -s "$work/headless/out" "$work/window/out" ||
    fail "the window run printed other facts than the headless run:
$(diff "$work/headless/out" "$work/window/out")"
awk -v s="$start" -v e="$end" -v w=$waits 'BEGIN { exit !(e - s >= w) }' ||
    fail "the script's $waits s of waits passed in less real time"
[ "$(grep -c "no audio device" "$work/window/err")" -eq 1 ] ||
    fail "no audio device should be said once: $(cat "$work/window/err")"

for f in menu level; do
    if [ ! -f "$work/window/shots/$f.png" ]; then
        fail "no window screenshot $f.png"
        continue
    fi
    other=level
    [ $f = level ] && other=menu
    looks_like "$work/window/shots/$f.png" "$work/headless/shots/$f.png" "$work/headless/shots/$other.png" ||
        fail "window screenshot $f.png is not the headless one (difference $near, to $other $far)"
done

# The window's size: 3:4 fitted to the screen by default, the whole screen with --fullscreen
# (the game in its largest 3:4 area, centred, black bars beside it).
printf 'wait 3.5\nscreenshot shot.png\n' >"$work/size.qa"
mkdir -p "$work/size-headless"
(cd "$work/size-headless" && "$tavrin" --headless --window 600x800 --script "$work/size.qa" >/dev/null 2>&1)
convert "$work/size-headless/shot.png" -background black -gravity center -extent 800x800 "$work/size-headless/boxed.png"
for mode in default fullscreen; do
    mkdir -p "$work/size-$mode"
    flag=
    [ $mode = fullscreen ] && flag=--fullscreen
    (cd "$work/size-$mode" && SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 \
        "$xvfb_run" 800x800x24 "$tavrin" $flag --script "$work/size.qa" >/dev/null 2>err) ||
        fail "$mode window: $(cat "$work/size-$mode/err")"
done
size=$(identify -format '%wx%h' "$work/size-default/shot.png" 2>&1)
[ "$size" = 540x720 ] || fail "the default window on an 800x800 screen is $size, not the fitted 3:4 540x720"
size=$(identify -format '%wx%h' "$work/size-fullscreen/shot.png" 2>&1)
[ "$size" = 800x800 ] || fail "the full-screen window is $size, not the screen's 800x800"
near=$(rmse "$work/size-fullscreen/shot.png" "$work/size-headless/boxed.png")
awk -v n="${near:-1}" 'BEGIN { exit !(n < 0.25) }' ||
    fail "the full-screen picture is not the headless one at 600x800 between bars (difference $near)"

# Every script frame is one frame of game time, however long the machine takes over it: slow
# screenshots add none and none is lost, so the splash (2.5 s) ends on the headless frame.
{
    echo "wait 1.5"
    for i in $(seq 30); do printf 'screenshot shot.png\nwait 0.0167\n'; done
    printf 'expect screen SplashScreen\nwait 0.4\nexpect screen SplashScreen\nwait 0.1\nexpect screen Main_Screen\n'
} >"$work/clock.qa"
mkdir -p "$work/clock"
(cd "$work/clock" && SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 \
    "$xvfb_run" 800x1100x24 "$tavrin" --window 768x1024 --script "$work/clock.qa" >/dev/null 2>err) ||
    fail "the script's frames in the window are not the headless frames: $(cat "$work/clock/err")"

# A bad script is reported before any window opens.
printf 'wait 1\ntap 1\n' >"$work/bad.qa"
DISPLAY='' WAYLAND_DISPLAY='' "$tavrin" --script "$work/bad.qa" >/dev/null 2>"$work/bad.err"
code=$?
[ "$code" -eq 2 ] && grep -q "^2: tap needs a design point" "$work/bad.err" ||
    fail "bad script: exit $code, $(cat "$work/bad.err")"

[ "$failures" -eq 0 ] || exit 1
echo "desktop script: all good"
