#!/bin/sh
# SPDX-License-Identifier: MIT
# tavrin-headless (beside TAVRIN): plays scripts like `tavrin --headless` does, and is linked
# without the desktop's libraries. tests/headless_binary.test.sh TAVRIN
set -u
headless=$(dirname "$1")/tavrin-headless
work=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-headless.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

[ -x "$headless" ] || { echo "FAIL: no $headless" >&2; exit 1; }

# No SDL2, SDL2_mixer (or anything else of the desktop's) among the libraries it needs.
needed=$(readelf -d "$headless" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
case $needed in
*SDL*) fail "tavrin-headless needs the desktop's libraries: $needed" ;;
esac

# The same script gives the same prints and the same saved game, with or without --headless.
cat >"$work/s.qa" <<'QA'
wait 5
print screen
tap 367 234
wait 1.1
print screen
print store isMusicOn
print texts
QA
"$1" --headless --script "$work/s.qa" --data-dir "$work/a" >"$work/a.out" 2>"$work/a.err" || fail "tavrin --headless: exit $?"
"$headless" --script "$work/s.qa" --data-dir "$work/b" >"$work/b.out" 2>"$work/b.err" || fail "tavrin-headless: exit $?"
"$headless" --headless --script "$work/s.qa" --data-dir "$work/c" >"$work/c.out" 2>&1 || fail "tavrin-headless --headless: exit $?"
grep -q "screen: Level_Screen" "$work/a.out" || fail "the script did not reach the level select: $(cat "$work/a.out")"
cmp -s "$work/a.out" "$work/b.out" || fail "prints differ: $(cat "$work/a.out") / $(cat "$work/b.out")"
cmp -s "$work/a.out" "$work/c.out" || fail "prints differ with --headless: $(cat "$work/c.out")"
cmp -s "$work/a/store" "$work/b/store" || fail "saved games differ"
[ -s "$work/b.err" ] && fail "tavrin-headless said: $(cat "$work/b.err")"

# Errors and exit codes are those of the game binary.
"$headless" --script "$work/none.qa" --data-dir "$work/d" 2>"$work/err"
[ $? -eq 2 ] && grep -q "cannot read the script" "$work/err" || fail "a missing script: $(cat "$work/err")"
"$headless" --version | grep -q "^tavrin " || fail "--version"

[ "$failures" -eq 0 ] || exit 1
echo "tavrin-headless: ok"
