#!/bin/sh
# SPDX-License-Identifier: MIT
# The whole game is a function of its seed: tests/determinism/playthrough.qa (card, PIN,
# withdrawal, shop) played twice with one seed prints the same lines and leaves the same store
# file and the same last frame, byte for byte; another seed prices the shop differently. The
# last frame and the store are pinned: their SHA-256 must be the ones in
# tests/determinism/playthrough.sha256 on every build (TAVRIN_UPDATE_GOLDEN=1 rewrites it after
# a change that means to alter them).
set -eu
tavrin=$1
script=$(cd "$(dirname "$0")" && pwd)/determinism/playthrough.qa
pinned=${script%.qa}.sha256
work=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-determinism.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

# play NAME SEED: the playthrough in $work/NAME (data folder, prints, screenshot).
play() {
    mkdir "$work/$1"
    (cd "$work/$1" && "$tavrin" --headless --script "$script" --data-dir data --seed "$2" >out) || {
        echo "the playthrough with seed $2 failed" >&2
        exit 1
    }
}

# The prices on the shop's shelves: the first texts line that starts with two prices.
prices() { grep -m1 -E '^texts: [$][0-9]+ [|] [$][0-9]+ [|]' "$work/$1/out" || true; }

play first 7
play second 7
play other 8

fail=0
for f in out data/store shots/final.png; do
    if ! cmp -s "$work/first/$f" "$work/second/$f"; then
        echo "seed 7 twice: $f differs" >&2
        fail=1
    fi
done
[ "$fail" -eq 0 ] || { diff "$work/first/out" "$work/second/out" >&2 || true; exit 1; }

# The run really went through the shop and paid for an item.
grep -qx 'store Current_Balence: 19[0-3]0' "$work/first/out" || {
    echo "the playthrough did not end with a purchase:" >&2
    cat "$work/first/out" >&2
    exit 1
}
p7=$(prices first)
p8=$(prices other)
[ -n "$p7" ] || { echo "no shop prices printed" >&2; exit 1; }
if [ "$p7" = "$p8" ]; then
    echo "seeds 7 and 8 gave the same prices: $p7" >&2
    exit 1
fi
# The pinned hashes of the last frame and the store.
(cd "$work/first" && sha256sum shots/final.png data/store) >"$work/hashes"
if [ "${TAVRIN_UPDATE_GOLDEN:-}" = 1 ]; then
    cp "$work/hashes" "$pinned"
    echo "determinism: $pinned rewritten"
elif ! cmp -s "$work/hashes" "$pinned"; then
    echo "the last frame or the store of the seed 7 playthrough is not the pinned one ($pinned):" >&2
    diff "$pinned" "$work/hashes" >&2 || true
    echo "(a change that means to alter them: TAVRIN_UPDATE_GOLDEN=1 rewrites the pinned hashes)" >&2
    exit 1
fi
echo "seed 7 twice: prints, store and last frame identical and as pinned; seed 8 prices the shop otherwise"
