# SPDX-License-Identifier: MIT
# The set-up the shell tests share. Sourced (POSIX sh) as
#   . "$(dirname "$0")/lib/setup.sh"; setup_test "$1" NAME TOOL...
# which sets `tavrin` (the game, as an absolute path) and `work` (a new folder, removed at
# exit), and fails at once if one of the TOOLs is missing.

failures=0
# fail TEXT: notes a failure; the test goes on and ends failed
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
# rmse A B: the root mean square difference of two pictures, 0 to 1
rmse() { compare -metric RMSE "$1" "$2" null: 2>&1 | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p'; }

setup_test() {
    tavrin=$1
    case $tavrin in /*) ;; *) tavrin=$(pwd)/$tavrin ;; esac
    work=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-$2.XXXXXX")
    trap 'rm -rf "$work"' EXIT INT TERM
    shift 2
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (./test installs it)" >&2; exit 1; }
    done
}
