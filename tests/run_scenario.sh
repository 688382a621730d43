#!/bin/sh
# Runs a QA scenario: tests/run_scenario.sh TAVRIN SCRIPT
#
# A fresh data folder per scenario. NAME.store beside NAME.qa is copied in as the saved game
# first; a first line "# seed N" passes --seed N. NAME.2.qa, NAME.3.qa, ... run after it as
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
    if [ -n "$seed" ]; then
        "$tavrin" --headless --script "$1" --data-dir "$data" --seed "$seed"
    else
        "$tavrin" --headless --script "$1" --data-dir "$data"
    fi
}

launch "$script"
n=2
while [ -f "$base.$n.qa" ]; do
    launch "$base.$n.qa"
    n=$((n + 1))
done
