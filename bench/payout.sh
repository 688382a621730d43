#!/bin/sh
# SPDX-License-Identifier: MIT
# The worst frame of the cash machine's 20-note payout with the saved game on a real disk
# (tavrin_payout), this build beside an earlier one, runs alternating:
#   bench/payout.sh [BUILD] [--before OLD_BUILD] [--runs N] [--dir DIR]
# BUILD defaults to build/release; DIR (where the saved game goes) to a new folder in /var/tmp.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build/release
before=""
runs=7
base=/var/tmp
while [ $# -gt 0 ]; do
    case $1 in
        --before) before=$2; shift 2 ;;
        --runs) runs=$2; shift 2 ;;
        --dir) base=$2; shift 2 ;;
        *) build=$1; shift ;;
    esac
done
export TAVRIN_ASSETS="${TAVRIN_ASSETS:-$here/assets}"
work=$(mktemp -d "$base/tavrin-payout.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
echo "saves in $work ($(df -T "$work" | awk 'NR == 2 { print $2 }')); load: $(cut -d' ' -f1-3 /proc/loadavg)"
for i in $(seq "$runs"); do
    [ -z "$before" ] || "$before/tavrin_payout" "$here/bench/playthrough.qa" "$work/b" | sed 's/^/before /'
    "$build/tavrin_payout" "$here/bench/playthrough.qa" "$work/a" | sed 's/^/after /'
done | tee "$work/all" >/dev/null
for who in before after; do
    grep "^$who " "$work/all" | awk -v who="$who" '
        { worst[NR] = $5; p99[NR] = $7; mean[NR] = $9; n = NR; frames = $3 }
        function median(a,   i, j, t) {
            for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
            return a[int((n + 1) / 2)]
        }
        END { if (n) printf "%-6s %d runs of %d frames: worst frame median %.3f ms (max %.3f), 99th percentile %.3f ms, mean %.4f ms\n",
                  who, n, frames, median(worst), worst[n], median(p99), median(mean) }'
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
