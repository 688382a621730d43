#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every committed asset can be made again: tools/gen_assets, run into an empty folder, writes
# every file of assets/ and platform/icons/ byte for byte as committed, and nothing else. Files
# written by hand are listed below. The Unicode table of the engine is checked the same way.
#   tests/assets_reproducible.test.sh [TAVRIN]      (the binary is not used)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# Written by hand, not by a generator (paths from the repository root; shell patterns).
handmade=(assets/LICENSES.md 'assets/qa/*' platform/icons/make_icons.py)

work=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-assets.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
start=$SECONDS
tools/gen_assets --into "$work/made" >"$work/log" 2>&1 || {
    echo "FAIL: tools/gen_assets failed:" >&2
    tail -n 40 "$work/log" >&2
    exit 1
}
grep -E ' done \(' "$work/log" | sed 's/^gen_assets: /  /'
echo "generators: $((SECONDS - start)) s"

is_handmade() {
    local p
    for p in "${handmade[@]}"; do
        # shellcheck disable=SC2053
        [[ $1 == $p ]] && return 0
    done
    return 1
}
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$root" ls-files -- assets platform/icons >"$work/committed"
else
    find assets platform/icons -type f | sort >"$work/committed"
fi
(cd "$work/made" && find . -type f | sed 's|^\./||' | sort) >"$work/made.list"

fails=0
fail() {
    echo "FAIL: $*" >&2
    fails=$((fails + 1))
}
checked=0
while IFS= read -r f; do
    is_handmade "$f" && continue
    if [ ! -f "$work/made/$f" ]; then
        fail "$f is committed but no generator makes it (make it in tools/assets/gen_*.py, or list it as hand-made in $0)"
    elif ! cmp -s "$f" "$work/made/$f"; then
        fail "$f differs from what the generators make ($(stat -c %s "$f") bytes committed, $(stat -c %s "$work/made/$f") made: run tools/gen_assets and commit, or make the generator deterministic)"
    fi
    checked=$((checked + 1))
done <"$work/committed"
while IFS= read -r f; do
    grep -qxF -- "$f" "$work/committed" || fail "$f is made by the generators but not committed"
done <"$work/made.list"

/usr/bin/python3 tools/text/gen_grapheme_table.py >"$work/grapheme_table.h"
cmp -s "$work/grapheme_table.h" engine/grapheme_table.h ||
    fail "engine/grapheme_table.h differs from what tools/text/gen_grapheme_table.py makes"

[ $fails -eq 0 ] || { echo "$fails file(s) differ" >&2; exit 1; }
echo "assets reproducible: $checked files made again byte for byte in $((SECONDS - start)) s"
