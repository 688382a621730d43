#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a QA scenario: tests/run_scenario.sh TAVRIN SCRIPT
#
# A fresh data folder per scenario. NAME.store beside NAME.qa is copied in as the saved game
# first; a first line "# seed N" passes --seed N. NAME.out, if present, must equal what the
# script prints. NAME.2.qa, NAME.3.qa, ... run after it as
# later launches on the same data folder. The first failing launch fails the scenario.
set -eu

if [ $# -ne 2 ]; then
    echo "usage: $0 TAVRIN SCRIPT" >&2
    exit 2
fi
tavrin=$1
script=$2
base=${script%.qa}

data=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-scenario.XXXXXX")
trap 'rm -rf "$data"' EXIT INT TERM

if [ -f "$base.store" ]; then
    cp "$base.store" "$data/store"
fi

# Runs one launch of SCRIPT on the shared data folder.
launch() {
    seed=$(sed -n '1s/^#[[:space:]]*seed[[:space:]]\{1,\}\([0-9]\{1,\}\)[[:space:]]*$/\1/p' "$1")
    echo "== $1${seed:+ (seed $seed)}"
    out="$data/stdout"
    status=0
    if [ -n "$seed" ]; then
        "$tavrin" --headless --script "$1" --data-dir "$data" --seed "$seed" >"$out" || status=$?
    else
        "$tavrin" --headless --script "$1" --data-dir "$data" >"$out" || status=$?
    fi
    cat "$out"
    [ "$status" -eq 0 ] || exit "$status"
    # NAME.out beside a script holds what its prints must show (TAVRIN_UPDATE_GOLDEN=1 rewrites it).
    golden="${1%.qa}.out"
    if [ "${TAVRIN_UPDATE_GOLDEN:-}" = 1 ]; then
        cp "$out" "$golden"
    elif [ -f "$golden" ]; then
        if ! diff -u "$golden" "$out"; then
            echo "$1: the printed output differs from $golden" >&2
            exit 1
        fi
    fi
}

launch "$script"
n=2
while [ -f "$base.$n.qa" ]; do
    launch "$base.$n.qa"
    n=$((n + 1))
done
