#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fuzzes every target in fuzz/ for SECONDS each (default 30): tools/fuzz.sh [SECONDS] [TARGET...]
#
# Each run starts from the kept corpus fuzz/corpus/TARGET and works in build/fuzz/corpus/TARGET;
# afterwards the inputs that reach new code are merged into the kept corpus (commit them).
# A crash leaves its input in build/fuzz/crashes/ and the script exits non-zero: add the input
# to the kept corpus once the fault is mended, so that ./test runs it from then on.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
case $seconds in
  '' | *[!0-9]*)
    echo "usage: $0 [SECONDS] [TARGET...]" >&2
    exit 2
    ;;
esac
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in fuzz/fuzz_*.cpp; do
    name=$(basename "$src" .cpp)
    targets+=("${name#fuzz_}")
  done
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
export TAVRIN_ASSETS=$PWD/assets
mkdir -p build/fuzz/crashes
status=0
for t in "${targets[@]}"; do
  bin=build/fuzz/fuzz/fuzz_$t
  if [ ! -x "$bin" ]; then
    echo "no fuzz target '$t'" >&2
    exit 2
  fi
  kept=fuzz/corpus/$t
  work=build/fuzz/corpus/$t
  mkdir -p "$kept" "$work"
  maxlen=4096
  [ "$t" = text ] && maxlen=512 # a long line at a large size makes a big texture: slow, not wrong
  echo "== $t: ${seconds}s"
  if ! "$bin" -max_total_time="$seconds" -max_len="$maxlen" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="build/fuzz/crashes/$t-" -print_final_stats=1 "$work" "$kept"; then
    echo "$t: the fuzzer found a fault (input in build/fuzz/crashes/)" >&2
    status=1
  fi
  # Keep only the inputs that add coverage to the kept corpus.
  "$bin" -merge=1 "$kept" "$work" 2>&1 | grep -E '^MERGE-OUTER: [0-9]+ new files' || true
done
exit $status
