#!/bin/sh
# SPDX-License-Identifier: MIT
# ./run --help lists the options of ./run and of the game, exits 0 and builds, installs and
# changes nothing; without a display, a script that takes no screenshots plays and exits 0.
# ./run is run from a copy of the project's top folder whose installer and cmake only leave a
# note that they were called.
#   tests/run_script.test.sh TAVRIN
set -u
tavrin=$1
case $tavrin in /*) ;; *) tavrin=$(pwd)/$tavrin ;; esac
src=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-run.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

tree=$work/tree
mkdir -p "$tree/tools" "$tree/build/release" "$tree/out/demo/shots" "$work/bin"
cp "$src/run" "$tree/run"
ln -s "$tavrin" "$tree/build/release/tavrin"
echo "an earlier demo" >"$tree/out/demo/shots/keep.png"
printf '#!/bin/sh\necho "deps $*" >>"%s/calls"\n' "$work" >"$tree/tools/deps.sh"
printf '#!/bin/sh\necho "cmake $*" >>"%s/calls"\n' "$work" >"$work/bin/cmake"
chmod +x "$tree/tools/deps.sh" "$work/bin/cmake"
snapshot() { (cd "$tree" && find . | sort && cat out/demo/shots/keep.png); }
before=$(snapshot)

# run_help NAME ARGS...: ./run ARGS without a display; its output in $work/NAME.out
run_help() {
    name=$1
    shift
    rm -f "$work/calls"
    env -u DISPLAY -u WAYLAND_DISPLAY PATH="$work/bin:$PATH" "$tree/run" "$@" >"$work/$name.out" 2>"$work/$name.err" </dev/null
    code=$?
    [ $code -eq 0 ] || fail "./run $*: exit $code; stderr: $(cat "$work/$name.err")"
    [ ! -s "$work/$name.err" ] || fail "./run $*: wrote to stderr: $(cat "$work/$name.err")"
    [ ! -e "$work/calls" ] || fail "./run $* built or installed: $(cat "$work/calls")"
    [ "$(snapshot)" = "$before" ] || fail "./run $* changed the project folder"
}

for args in "--help" "-h" "--fullscreen --help"; do
    # shellcheck disable=SC2086
    run_help help $args
    for want in "./run --web" "./run --help" "--headless" "--script FILE" "--data-dir DIR" "--version"; do
        grep -qF -- "$want" "$work/help.out" || fail "./run $args does not mention $want"
    done
done

# Not built yet: still its own options, and where the game's are.
rm "$tree/build/release/tavrin"
before=$(snapshot)
run_help unbuilt --help
grep -qF -- "./run --web" "$work/unbuilt.out" || fail "./run --help before a build lacks its own options"
grep -qF -- "build/release/tavrin --help" "$work/unbuilt.out" ||
    fail "./run --help before a build does not say where the game's options are"

# No display, a script without screenshots: it plays, and ./run passes its exit code on.
ln -s "$tavrin" "$tree/build/release/tavrin"
printf 'wait 0.1\nprint screen\n' >"$work/quiet.qa"
printf 'wait 0.1\nexpect screen NoSuchScreen\n' >"$work/failing.qa"
for case in "quiet 0" "failing 1"; do
    set -- $case
    env -u DISPLAY -u WAYLAND_DISPLAY PATH="$work/bin:$PATH" "$tree/run" --script "$work/$1.qa" \
        >"$work/$1.out" 2>"$work/$1.err" </dev/null
    code=$?
    [ $code -eq "$2" ] || fail "./run --script $1.qa without a display: exit $code, expected $2; stderr: $(cat "$work/$1.err")"
    if grep -q "ls:" "$work/$1.err"; then fail "./run --script $1.qa: $(cat "$work/$1.err")"; fi
done
grep -q "^screen: " "$work/quiet.out" || fail "./run --script quiet.qa did not play it: $(cat "$work/quiet.out")"

[ "$failures" -eq 0 ] || exit 1
echo "run script: all good"
