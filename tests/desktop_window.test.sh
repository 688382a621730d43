#!/bin/sh
# SPDX-License-Identifier: MIT
# The game in a real window under Xvfb, played with real X pointer and key events (xdotool):
# main menu -> more apps behind the grown-ups' gate (a wrong answer opens nothing, the right one
# opens the link) -> play -> level select with no review dialog -> the card level's name box
# typed into -> back -> Escape to the main menu -> Escape and "Yes" in the exit dialog. Every
# screen is compared with the headless screenshot of the same moment; a resize and the window
# hidden and shown again (background / foreground) are part of the walk.
#   tests/desktop_window.test.sh TAVRIN
set -u
xvfb_run=$(cd "$(dirname "$0")" && pwd)/lib/xvfb_run.sh
tavrin=$1
case $tavrin in /*) ;; *) tavrin=$(pwd)/$tavrin ;; esac
for tool in Xvfb xdotool import compare convert; do
    command -v $tool >/dev/null || { echo "FAIL: $tool is missing (./test installs it)" >&2; exit 1; }
done

if [ "${2:-}" != --in-x ]; then
    work=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-desktop.XXXXXX")
    trap 'rm -rf "$work"' EXIT INT TERM
    # The headless reference: the same walk on the simulated clock, at both window sizes.
    cat >"$work/ref.qa" <<'QA'
wait 7
screenshot menu.png
tap 367 234
wait 2.5
screenshot level.png
tap 135 322
wait 2
tap 384 402
screenshot name-empty.png
type Mia
screenshot name.png
enter
tap 84 962
wait 2
key back
wait 2
screenshot menu-again.png
QA
    for size in 768x1024 384x512; do
        mkdir -p "$work/ref-$size"
        (cd "$work/ref-$size" && "$tavrin" --headless --window $size --script "$work/ref.qa" >/dev/null) ||
            { echo "FAIL: the headless reference run failed" >&2; exit 1; }
    done
    "$xvfb_run" 1024x1100x24 "$0" "$tavrin" --in-x "$work"
    exit $?
fi

# --- inside the X server ----------------------------------------------------------------------
work=$3
data=$work/data
log=$work/game.err
test_name="desktop window"
. "$(dirname "$0")/lib/xwindow.sh"

# The browser: a stand-in xdg-open (what SDL_OpenURL runs) notes its arguments.
mkdir -p "$work/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$#" "$@" >"%s/opened"\n' "$work" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"

export SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0
PATH="$work/bin:$PATH" "$tavrin" --window 768x1024 --data-dir "$data" --verbose 2>"$log" &
pid=$!

wid=$(timeout 30 xdotool search --sync --name '^Tavrin$' | head -n 1)
[ -n "$wid" ] || { fail "no window titled Tavrin"; finish; }

# looks_like NAME REF OTHER: NAME.png is nearer to REF than to OTHER (by a clear margin) and
# near REF in itself; animations make a perfect match impossible in real time.
looks_like() {
    near=$(rmse "$work/$1.png" "$2")
    far=$(rmse "$work/$1.png" "$3")
    awk -v n="${near:-1}" -v f="${far:-0}" 'BEGIN { exit !(n < 0.25 && n * 1.5 < f) }'
}

# wait_for NAME REF OTHER SECONDS: shots until one looks like REF
wait_for() {
    i=0
    while [ $i -lt $(($4 * 4)) ]; do
        shot "$1"
        looks_like "$1" "$2" "$3" && return 0
        sleep 0.25
        i=$((i + 1))
    done
    fail "after $4 s the window does not show $(basename "$2") (difference $near, to $(basename "$3") $far)"
    return 1
}

# gate_answer N: the product asked by the Nth grown-ups' gate of this run (from the log)
gate_answer() {
    sed -n "s/^grown-ups' gate: \([0-9]*\) x \([0-9]*\)$/\1 \2/p" "$log" | sed -n "$1p" |
        awk '{ print $1 * $2 }'
}

# gate_key K: a key of the gate's number pad: 0-9, K (OK), C (cancel)
gate_key() {
    case $1 in
        1) click 234 590 ;; 2) click 384 590 ;; 3) click 534 590 ;;
        4) click 234 478 ;; 5) click 384 478 ;; 6) click 534 478 ;;
        7) click 234 366 ;; 8) click 384 366 ;; 9) click 534 366 ;;
        0) click 384 254 ;; K) click 534 254 ;; C) click 384 138 ;;
    esac
    sleep 0.1
}

# gate_type DIGITS: the digits on the number pad, then OK
gate_type() {
    digits=$1
    while [ -n "$digits" ]; do
        gate_key "${digits%"${digits#?}"}"
        digits=${digits#?}
    done
    gate_key K
}

big=$work/ref-768x1024
small=$work/ref-384x512

# The window as asked for, showing the main menu.
geometry
[ "$WIDTH" = 768 ] && [ "$HEIGHT" = 1024 ] || fail "window is ${WIDTH}x$HEIGHT, asked for 768x1024"
wait_for menu "$big/menu.png" "$big/level.png" 20 || finish
grep -q "no audio device" "$log" && fail "the dummy audio driver was not used"

# A smaller window: the design area follows the window, and so do the clicks.
xdotool windowsize --sync "$wid" 384 512
sleep 0.5
geometry
[ "$WIDTH" = 384 ] && [ "$HEIGHT" = 512 ] || fail "window did not become 384x512 (${WIDTH}x$HEIGHT)"
wait_for menu-small "$small/menu.png" "$small/level.png" 5
sleep 3 # the buttons fly in and settle

# More apps: the grown-ups' gate comes first. A wrong answer opens nothing.
click 575 140
logged "grown-ups' gate: " 5 || { fail "more apps did not show the grown-ups' gate"; finish; }
sleep 0.3
shot gate
wrong=$(($(gate_answer 1) + 1))
gate_type $wrong
logged "grown-ups' gate: not passed" 5 || fail "a wrong answer ($wrong) did not close the gate"
sleep 1
[ -e "$work/opened" ] && fail "a wrong answer at the gate opened the browser: $(cat "$work/opened")"
sleep 0.5 # the menu takes touches again

# The right answer: the link goes to the browser, through SDL and no shell.
click 575 140
i=0
while [ -z "$(gate_answer 2)" ] && [ $i -lt 20 ]; do
    sleep 0.25
    i=$((i + 1))
done
[ -n "$(gate_answer 2)" ] || { fail "more apps did not show the gate a second time"; finish; }
sleep 0.3
gate_type "$(gate_answer 2)"
i=0
while [ ! -s "$work/opened" ] && [ $i -lt 20 ]; do
    sleep 0.25
    i=$((i + 1))
done
if [ -s "$work/opened" ]; then
    [ "$(head -n 1 "$work/opened")" = 1 ] && sed -n 2p "$work/opened" | grep -q '^https://' ||
        fail "the browser was not given one https link: $(cat "$work/opened")"
else
    fail "the right answer at the gate opened nothing"
fi
sleep 1.2 # the menu takes touches again

# Play: the level select asks for an ad; the desktop has none. The review question is never
# shown over play: it is answered "later" without a dialog, and the level select shows as it
# does headless.
tries=0
until [ $tries -ge 3 ]; do
    click 367 234
    logged "review prompt: answered later" 5 && break
    tries=$((tries + 1))
done
grep -qF "review prompt: answered later" "$log" || { fail "play did not come to the review prompt"; finish; }
xdotool windowsize --sync "$wid" 768 1024
wait_for level-first "$big/level.png" "$big/menu.png" 10 || finish
sleep 1
shot level-still
looks_like level-still "$big/level.png" "$big/menu.png" || fail "something came over the level select (difference $near)"
if grep -q "^dialog: " "$log"; then fail "a dialog was shown over play: $(grep "^dialog: " "$log")"; fi

# Hidden, the game is in the background; shown again it comes back.
xdotool windowunmap --sync "$wid"
logged "analytics: session stopped" 5 || fail "hiding the window did not put the game in the background"
xdotool windowmap --sync "$wid"
xdotool windowsize --sync "$wid" 768 1024
sleep 0.5
logged "analytics: session started" 5 || fail "showing the window did not bring the game back"
wait_for level "$big/level.png" "$big/menu.png" 10 || finish

# Into the card level; typing goes into the name box through SDL's text input.
click 135 322
wait_for name-empty "$big/name-empty.png" "$big/level.png" 10 || finish
sleep 0.5
tries=0
until grep -q "editBox .* DidBegin" "$log" || [ $tries -ge 10 ]; do
    [ $((tries % 4)) -eq 0 ] && click 384 402
    sleep 0.5
    tries=$((tries + 1))
done
grep -q "editBox .* DidBegin" "$log" || fail "clicking the name box did not start editing"
xdotool windowfocus --sync "$wid" type --delay 50 Miax
xdotool key BackSpace
sleep 0.5
shot name
looks_like name "$big/name.png" "$big/name-empty.png" ||
    fail "the name box does not show the typed name (difference $near, to the empty box $far)"
xdotool key Return
sleep 0.5
grep -q "editBox .* was returned" "$log" || fail "Return did not reach the name box"
click 84 962
wait_for level-again "$big/level.png" "$big/name.png" 10

# Escape on the level select: back to the main menu.
sleep 0.5
xdotool key Escape
wait_for menu-again "$big/menu-again.png" "$big/level.png" 10

# Escape on the main menu: the exit dialog, in the game; Return is "Yes" and the game ends.
sleep 1.5
xdotool key Escape
if logged "dialog: Do you want to quit?" 10; then
    sleep 0.3
    shot quit
    xdotool key Return
    i=0
    while kill -0 "$pid" 2>/dev/null && [ $i -lt 40 ]; do
        sleep 0.25
        i=$((i + 1))
    done
    if kill -0 "$pid" 2>/dev/null; then
        fail "\"Yes\" in the exit dialog did not end the game"
    else
        wait "$pid"
        code=$?
        pid=
        [ "$code" -eq 0 ] || fail "the game ended with exit code $code"
    fi
else
    fail "no exit dialog after Escape on the main menu"
fi

# The review answer reached the game and was saved.
grep -q "analytics: screen view Quvarta_Android_onRemindLater" "$log" || fail "the review answer did not reach the game"
grep -qx "i isReviewCancle 2" "$data/store" || fail "the saved game lacks isReviewCancle 2: $(cat "$data/store")"
finish
