#!/bin/sh
# SPDX-License-Identifier: MIT
# Without a display the game says so in one line, names the ways that work there, starts
# nothing and exits non-zero; a display that cannot be reached counts the same.
#   tests/desktop_nodisplay.test.sh TAVRIN
set -u
tavrin=$1
case $tavrin in /*) ;; *) tavrin=$(pwd)/$tavrin ;; esac
work=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-nodisplay.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# check NAME DISPLAY [ARGS...]: runs the game with that DISPLAY (empty: none) and ARGS
check() {
    name=$1
    display=$2
    shift 2
    if [ -n "$display" ]; then
        # SDL's video start-up leaves libdbus memory behind, as windowed runs do
        env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY="$display" SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 \
            "$tavrin" --data-dir "$work/data-$name" "$@" >"$work/out" 2>"$work/err" </dev/null &
    else
        env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy \
            "$tavrin" --data-dir "$work/data-$name" "$@" >"$work/out" 2>"$work/err" </dev/null &
    fi
    pid=$!
    i=0
    while kill -0 $pid 2>/dev/null && [ $i -lt 40 ]; do
        sleep 0.25
        i=$((i + 1))
    done
    if kill -0 $pid 2>/dev/null; then
        kill $pid
        wait $pid
        fail "$name: the game kept running without a display"
        return
    fi
    wait $pid
    code=$?
    [ "$code" -ne 0 ] || fail "$name: exit code 0"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$name: not one line: $(cat "$work/err")"
    grep -q "no display" "$work/err" && grep -q -- "./run --web" "$work/err" &&
        grep -q -- "tavrin --headless" "$work/err" || fail "$name: $(cat "$work/err")"
}

check unset ""
[ ! -e "$work/data-unset" ] || fail "unset: the game started (it made its data folder)"
check unreachable :9999
[ ! -e "$work/data-unreachable" ] || fail "unreachable: the game started (it made its data folder)"
printf 'wait 1\n' >"$work/one.qa"
check script "" --script "$work/one.qa"
[ "$failures" -eq 0 ] || exit 1
echo "desktop without a display: all good"
