#!/bin/sh
# SPDX-License-Identifier: MIT
# Where the desktop game keeps its saved game without --data-dir: $XDG_DATA_HOME/tavrin when
# that is an absolute path, else ~/.local/share/tavrin. The game is started in a window (Xvfb),
# saves at launch, and ends cleanly on SIGTERM.
#   tests/desktop_datadir.test.sh TAVRIN
set -u
xvfb_run=$(cd "$(dirname "$0")" && pwd)/lib/xvfb_run.sh
tavrin=$1
case $tavrin in /*) ;; *) tavrin=$(pwd)/$tavrin ;; esac
command -v Xvfb >/dev/null || { echo "FAIL: Xvfb is missing (./test installs it)" >&2; exit 1; }

if [ "${2:-}" != --in-x ]; then
    work=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-datadir.XXXXXX")
    trap 'rm -rf "$work"' EXIT INT TERM
    "$xvfb_run" 800x800x24 "$0" "$tavrin" --in-x "$work"
    exit $?
fi

work=$3
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# case NAME XDG_DATA_HOME WHERE: with that XDG_DATA_HOME ("-": unset) and HOME=$work/NAME/home,
# the saved game appears as $work/NAME/WHERE
case_() {
    name=$1
    xdg=$2
    where=$3
    mkdir -p "$work/$name/home"
    if [ "$xdg" = - ]; then
        env -C "$work/$name" -u XDG_DATA_HOME HOME="$work/$name/home" SDL_AUDIODRIVER=dummy \
            ASAN_OPTIONS=detect_leaks=0 "$tavrin" --window 300x400 2>"$work/$name/err" &
    else
        env -C "$work/$name" XDG_DATA_HOME="$xdg" HOME="$work/$name/home" SDL_AUDIODRIVER=dummy \
            ASAN_OPTIONS=detect_leaks=0 "$tavrin" --window 300x400 2>"$work/$name/err" &
    fi
    pid=$!
    i=0
    while [ ! -f "$work/$name/$where" ] && [ $i -lt 60 ] && kill -0 $pid 2>/dev/null; do
        sleep 0.25
        i=$((i + 1))
    done
    sleep 0.5
    kill -TERM $pid 2>/dev/null
    wait $pid
    code=$?
    if [ -f "$work/$name/$where" ]; then
        grep -qx "f AdScaleRatio 1" "$work/$name/$where" || fail "$name: $where lacks the launch's save"
    else
        fail "$name: no saved game at $where; found: $(cd "$work/$name" && find . -name store)"
    fi
    [ "$code" -eq 0 ] || fail "$name: SIGTERM did not end the game cleanly (exit $code): $(cat "$work/$name/err")"
}

case_ xdg "$work/xdg/data" data/tavrin/store
case_ home - home/.local/share/tavrin/store
case_ relative rel home/.local/share/tavrin/store
[ ! -e "$work/relative/rel" ] || fail "a relative XDG_DATA_HOME was used"

[ "$failures" -eq 0 ] || exit 1
echo "desktop data folder: all good"
