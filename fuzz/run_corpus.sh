#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a fuzz target once over every input kept in its corpus:
#   fuzz/run_corpus.sh TARGET DIR [LIBFUZZER-OPTION...]     (e.g. -malloc_limit_mb=64)
set -eu
if [ $# -lt 2 ] || [ ! -d "$2" ]; then
    echo "usage: $0 TARGET CORPUS-DIR [LIBFUZZER-OPTION...]" >&2
    exit 2
fi
target=$1
dir=$2
shift 2
# Files, not the folder: libFuzzer then only runs them and writes nothing.
find "$dir" -type f -print0 | xargs -0 -r "$target" -runs=1 "$@" >/dev/null 2>"${TMPDIR:-/tmp}/fuzz-corpus.$$.log" || {
    status=$?
    cat "${TMPDIR:-/tmp}/fuzz-corpus.$$.log" >&2
    rm -f "${TMPDIR:-/tmp}/fuzz-corpus.$$.log"
    exit "$status"
}
rm -f "${TMPDIR:-/tmp}/fuzz-corpus.$$.log"
echo "$(find "$dir" -type f | wc -l) inputs ran cleanly"
