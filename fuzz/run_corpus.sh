#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a fuzz target once over every input kept in its corpus: fuzz/run_corpus.sh TARGET DIR
set -eu
if [ $# -ne 2 ] || [ ! -d "$2" ]; then
    echo "usage: $0 TARGET CORPUS-DIR" >&2
    exit 2
fi
# Files, not the folder: libFuzzer then only runs them and writes nothing.
find "$2" -type f -print0 | xargs -0 -r "$1" -runs=1 >/dev/null 2>"${TMPDIR:-/tmp}/fuzz-corpus.$$.log" || {
    status=$?
    cat "${TMPDIR:-/tmp}/fuzz-corpus.$$.log" >&2
    rm -f "${TMPDIR:-/tmp}/fuzz-corpus.$$.log"
    exit "$status"
}
rm -f "${TMPDIR:-/tmp}/fuzz-corpus.$$.log"
echo "$(find "$2" -type f | wc -l) inputs ran cleanly"
