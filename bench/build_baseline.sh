#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds an earlier commit of the game with today's benchmarks, for before/after runs:
#   bench/build_baseline.sh COMMIT DIR     (then: bench/run.py --before DIR/build)
# DIR/src holds the commit's sources (with this tree's bench/ copied in), DIR/build its release
# build (the game binary and tavrin_frames).
set -eu
if [ $# -ne 2 ]; then
    echo "usage: $0 COMMIT DIR" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")/.." && pwd)
commit=$1
dir=$2
rm -rf "$dir/src"
mkdir -p "$dir/src" "$dir/build"
git -C "$here" archive "$commit" | tar -x -C "$dir/src"
rm -rf "$dir/src/bench"
cp -r "$here/bench" "$dir/src/bench"
if ! grep -q 'bench/bench.cmake' "$dir/src/CMakeLists.txt"; then
    printf '\ninclude(bench/bench.cmake)\n' >>"$dir/src/CMakeLists.txt"
fi
# Window script runs that tick the real time between frames miss the playthrough's frame-exact
# taps (the desktop figure of bench/run.py); give them the script clock of later commits.
desktop=$dir/src/platform/sdl/desktop.cpp
if [ -f "$desktop" ] && grep -q '// a slow machine$' "$desktop"; then
    sed -i -e '/const double start = now();/d' -e '/\/\/ a slow machine$/d' \
        -e 's/const double dt = std::clamp(t - last_, 0.0, kLongestFrame);/const double dt = interactive_ ? std::clamp(t - last_, 0.0, kLongestFrame) : kScriptFrame;/' \
        "$desktop"
    echo "$desktop: script runs in the window get the fixed script clock"
fi
cmake -S "$dir/src" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIN_TESTS=OFF >/dev/null
cmake --build "$dir/build" -j"${JOBS:-6}"
