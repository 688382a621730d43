#!/bin/sh
# SPDX-License-Identifier: MIT
# The whole game is a function of its seed: tests/determinism/playthrough.qa (card, PIN,
# withdrawal, shop) played twice with one seed prints the same lines and leaves the same store
# file and the same last frame, byte for byte; another seed prices the shop differently.
set -eu
tavrin=$1
script=$(cd "$(dirname "$0")" && pwd)/determinism/playthrough.qa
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
echo "seed 7 twice: prints, store and last frame identical; seed 8 prices the shop otherwise"
