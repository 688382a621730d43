#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a language scenario: tests/run_lang_scenario.sh TAVRIN LANG SCRIPT
#
# tests/lang/NAME.qa played with --lang LANG on a fresh data folder (NAME.store copied in as the
# saved game first; a first line "# seed N" passes --seed N); what it prints must equal
# tests/lang/LANG/NAME.out (TAVRIN_UPDATE_GOLDEN=1 rewrites it). Where the language has its own
# tests/lang/LANG/NAME.qa (a language that reads right to left: the same steps with the taps on
# what is mirrored for it), that one is played instead.
set -eu
if [ $# -ne 3 ]; then
    echo "usage: $0 TAVRIN LANG SCRIPT" >&2
    exit 2
fi
tavrin=$1
lang=$2
script=$3
base=${script%.qa}
golden="$(dirname "$script")/$lang/$(basename "$base").out"
own="$(dirname "$script")/$lang/$(basename "$script")"
[ -f "$own" ] && script=$own
data=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-lang.XXXXXX")
trap 'rm -rf "$data"' EXIT INT TERM
[ -f "$base.store" ] && cp "$base.store" "$data/store"
seed=$(sed -n '1s/^#[[:space:]]*seed[[:space:]]\{1,\}\([0-9]\{1,\}\)[[:space:]]*$/\1/p' "$script")
out="$data/stdout"
if [ -n "$seed" ]; then
    "$tavrin" --headless --lang "$lang" --script "$script" --data-dir "$data" --seed "$seed" >"$out"
else
    "$tavrin" --headless --lang "$lang" --script "$script" --data-dir "$data" >"$out"
fi
cat "$out"
if [ "${TAVRIN_UPDATE_GOLDEN:-}" = 1 ]; then
    mkdir -p "$(dirname "$golden")"
    cp "$out" "$golden"
elif ! diff -u "$golden" "$out"; then
    echo "$script ($lang): the printed output differs from $golden" >&2
    exit 1
fi
