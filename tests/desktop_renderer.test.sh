#!/bin/sh
# SPDX-License-Identifier: MIT
# The window's renderer: on Xvfb (no direct rendering, so GL would be Mesa's software driver)
# SDL's software renderer by itself; --renderer gl and --renderer software choose; a renderer
# SDL_RENDER_DRIVER names is used as it is; a bad --renderer is refused. `tavrin --version`
# and --help answer without loading SDL.
#   tests/desktop_renderer.test.sh TAVRIN
set -u
tavrin=$1
case $tavrin in /*) ;; *) tavrin=$(pwd)/$tavrin ;; esac
command -v xvfb-run >/dev/null || { echo "FAIL: xvfb-run is missing (./test installs it)" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-renderer.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

if [ "${2:-}" = --in-x ]; then
    printf 'wait 0.2\n' >"$work/short.qa"
    # run NAME WANT ENV [ARGS...]: with ENV (VAR=VALUE, or - for none) the log line of the
    # renderer the window drew with contains WANT
    run() {
        name=$1
        want=$2
        extra=$3
        [ "$extra" = - ] && extra=SDL_AUDIODRIVER=dummy
        shift 3
        env -u SDL_RENDER_DRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "$extra" \
            "$tavrin" --script "$work/short.qa" --window 300x400 \
            --data-dir "$work/data-$name" --verbose "$@" >/dev/null 2>"$work/$name.err"
        line=$(grep "desktop: drawing with" "$work/$name.err")
        case $line in
            *"$want"*) echo "renderer: $name: $line" ;;
            *) fail "$name: wanted \"$want\", the log says: ${line:-nothing} ($(tail -n 3 "$work/$name.err"))" ;;
        esac
    }
    run default "SDL's software renderer (" -
    run software "SDL's software renderer (--renderer software)" - --renderer software
    run gl "SDL's opengl renderer" - --renderer gl
    run chosen "SDL's opengl renderer" SDL_RENDER_DRIVER=opengl
    exit $failures
fi

"$tavrin" --renderer vulkan --version >/dev/null 2>"$work/err" && fail "--renderer vulkan was taken"
grep -q "neither software nor gl" "$work/err" || fail "--renderer vulkan: $(cat "$work/err")"
if command -v strace >/dev/null; then
    for opt in --version --help; do
        strace -f -e trace=openat -o "$work/trace" "$tavrin" $opt >/dev/null 2>&1
        grep -q 'libSDL2' "$work/trace" && fail "tavrin $opt loads SDL2"
    done
fi
xvfb-run -a -s "-screen 0 800x600x24" "$0" "$tavrin" --in-x || failures=$((failures + 1))
[ $failures -eq 0 ] && echo "renderer: all checks passed"
exit $failures
