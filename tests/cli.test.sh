#!/bin/sh
# SPDX-License-Identifier: MIT
# Command line and QA script errors of the game binary: tests/cli.test.sh TAVRIN
set -u
tavrin=$1
case $tavrin in /*) ;; *) tavrin=$(pwd)/$tavrin ;; esac
work=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-cli.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
cd "$work" || exit 1
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# expect_run CODE PATTERN ARGS...: exit code CODE and PATTERN (grep -E) on stderr.
expect_run() {
    want=$1
    pattern=$2
    shift 2
    "$tavrin" "$@" >"$work/out" 2>"$work/err"
    got=$?
    if [ "$got" -ne "$want" ]; then
        fail "tavrin $*: exit $got, expected $want; stderr: $(cat "$work/err")"
    elif [ -n "$pattern" ] && ! grep -Eq -- "$pattern" "$work/err"; then
        fail "tavrin $*: stderr lacks /$pattern/: $(cat "$work/err")"
    fi
}

# --- command line ----------------------------------------------------------------------------
expect_run 2 "unknown option --fly" --headless --fly
expect_run 2 "unknown option -x" -x
expect_run 2 "unexpected argument 'extra'" --headless extra
expect_run 2 "--script needs a file" --headless --script
expect_run 2 "--seed: 'abc'" --headless --seed abc
expect_run 2 "--lang: 'ja' matches none of the game's languages" --headless --lang ja
expect_run 2 "--lang: 'zh-TW' matches none" --headless --lang zh-TW
expect_run 2 "--lang needs a language tag" --headless --lang
expect_run 2 "--seed: '-1'" --headless --seed -1
expect_run 2 "--seed: '18446744073709551616'" --headless --seed 18446744073709551616
expect_run 2 "--window: '0x100'" --headless --window 0x100
expect_run 2 "--window: '800'" --headless --window 800
expect_run 2 "--window: '800x600x2'" --headless --window 800x600x2
expect_run 2 "--headless takes no value" --headless=yes
expect_run 2 "cannot read the script" --headless --script "$work/none.qa" --data-dir "$work/d"
expect_run 0 "" --help
grep -q -- "--data-dir DIR" "$work/out" || fail "--help does not list --data-dir"
grep -q -- "--version" "$work/out" || fail "--help does not list --version"
expect_run 0 "" --version
grep -Eqx "tavrin [0-9]+\.[0-9]+\.[0-9]+" "$work/out" || fail "--version printed: $(cat "$work/out")"
expect_run 2 "--version takes no value" --version=2

# --- a bad script runs nothing ---------------------------------------------------------------
cat >"$work/bad.qa" <<'QA'
# a comment
screenshot shot.png
wait 1
tap 100
print colours
QA
expect_run 2 "^4: tap needs a design point" --headless --script bad.qa --data-dir "$work/d1"
grep -q "^5: print: unknown 'colours'" "$work/err" || fail "second bad line not reported: $(cat "$work/err")"
[ ! -e "$work/shot.png" ] || fail "a bad script ran its first lines"
[ ! -e "$work/d1/store" ] || fail "a bad script launched the game"

# --- a failing expect ------------------------------------------------------------------------
cat >"$work/expect.qa" <<'QA'
wait 0.1
expect store AdScaleRatio 1.0
expect screen NoSuchScreen
print screen
QA
expect_run 1 "^3: expected screen NoSuchScreen, found screen: " --headless --script "$work/expect.qa" --data-dir "$work/d2"
grep -q "screen:" "$work/out" && fail "the script went on after a failed expect"

cat >"$work/good.qa" <<'QA'
wait 0.1
print store AdScaleRatio
QA
expect_run 0 "" --headless --script "$work/good.qa" --data-dir "$work/d3" --seed 5 --window 384x512
grep -qx "store AdScaleRatio: 1" "$work/out" || fail "print store: $(cat "$work/out")"
[ -f "$work/d3/store" ] || fail "no store file in --data-dir"

# --- taps go through the window size; screenshots make their folders -------------------------
cat >"$work/window.qa" <<'QA'
wait 7
tap 367 234
wait 1.5
expect screen Level_Screen
screenshot pics/deep/shot.png
QA
expect_run 0 "" --headless --script "$work/window.qa" --data-dir "$work/d4" --window 384x512
[ -f "$work/pics/deep/shot.png" ] || fail "screenshot not written under new folders"
# PNG header: width and height as 32-bit big-endian numbers at bytes 16..23.
size=$(od -An -tu1 -j16 -N8 "$work/pics/deep/shot.png" 2>/dev/null | tr -s ' ' | sed 's/^ //')
[ "$size" = "0 0 1 128 0 0 2 0" ] || fail "screenshot is not 384x512: header bytes $size"

# --- no frame passes in the background -------------------------------------------------------
cat >"$work/background.qa" <<'QA'
wait 2.8
background
print audio
wait 5
foreground
wait 0.5
print sounds
wait 0.3
print sounds
QA
expect_run 0 "" --headless --script "$work/background.qa" --data-dir "$work/d5"
cat >"$work/background.want" <<'OUT'
audio: music=bg_music.mp3 state=paused music-volume=0.1 effects-volume=1
sounds: 
sounds: title.mp3
OUT
cmp -s "$work/out" "$work/background.want" || fail "background run printed: $(cat "$work/out")"

[ "$failures" -eq 0 ] || exit 1
echo "cli: all good"
