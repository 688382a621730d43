#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The examples of README.md and docs/*.md run as shown, taken from the Markdown itself so the
# documents cannot drift: every ```qa block is played headless as a QA script (a first line
# "# seed N" gives --seed N, as for the scenarios), every ```store block is loaded as a saved
# game and read back, and every command of a ```sh block that can run without a window runs
# (build/release/ is the build folder under test, ~ a new home folder). Every other command is
# named below with the reason it does not run here; a command this test does not know fails it.
#   tests/docs.test.sh TAVRIN   (TAVRIN in its build folder)
set -euo pipefail
tavrin=$1
case $tavrin in /*) ;; *) tavrin=$(pwd)/$tavrin ;; esac
build=$(dirname "$tavrin")
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-docs.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
export HOME=$work/home TAVRIN_ASSETS=$root/assets
mkdir -p "$HOME"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The blocks, in document order: "WHERE<TAB>KIND<TAB>TEXT", a qa/store block as the file it is
# written to, a sh block one command a line (its comment cut off).
cd "$root"
/usr/bin/python3 - "$work" README.md docs/*.md >"$work/examples" <<'PY'
import os, re, sys
work, files = sys.argv[1], sys.argv[2:]
n = 0
for path in files:
    lines = open(path, encoding="utf-8").read().split("\n")
    i = 0
    while i < len(lines):
        m = re.match(r"^```(\w*)\s*$", lines[i])
        if not m:
            i += 1
            continue
        kind, start = m.group(1), i + 1
        j = start
        while j < len(lines) and not lines[j].startswith("```"):
            j += 1
        if j == len(lines):
            sys.exit(f"{path}:{i + 1}: a code block without its end")
        body = lines[start:j]
        where = f"{path}:{start}"
        if kind in ("qa", "store"):
            n += 1
            name = os.path.join(work, f"example-{n}.{kind}")
            with open(name, "w", encoding="utf-8") as f:
                f.write("\n".join(body) + "\n")
            print(f"{where}\t{kind}\t{name}")
        elif kind == "sh":
            for k, line in enumerate(body):
                command = re.sub(r"\s+#.*$", "", line).strip()
                if command and not command.startswith("#"):
                    print(f"{path}:{start + k + 1}\tsh\t{command}")
        i = j + 1
PY

ran=0
skipped=0
# run WHERE COMMAND: the command as shown, in the repository, with the paths of this build.
run() {
    local cmd=$2
    cmd=${cmd//build\/release\//$build\/}
    cmd=${cmd//build\/release /$build }
    cmd=${cmd//\~\//$HOME\/}
    if ! (cd "$root" && bash -c "$cmd") >"$work/out" 2>&1; then
        fail "$1: '$2' failed: $(tail -n 5 "$work/out")"
    fi
    ran=$((ran + 1))
}
skip() {
    skipped=$((skipped + 1))
}
qa=0
while IFS=$'\t' read -r where kind text; do
    case $kind in
    qa)
        qa=$((qa + 1))
        seed=$(sed -n '1s/^#[[:space:]]*seed[[:space:]]\{1,\}\([0-9]\{1,\}\)[[:space:]]*$/\1/p' "$text")
        dir=$work/qa-$qa
        mkdir -p "$dir"
        (cd "$dir" && "$tavrin" --headless --script "$text" --data-dir "$dir/data" ${seed:+--seed "$seed"}) \
            >"$dir/out" 2>"$dir/err" || fail "$where: the QA script fails: $(cat "$dir/err")"
        # A screenshot it takes is written (relative to the folder it runs in).
        while read -r _ file; do
            [ -s "$dir/$file" ] || fail "$where: the script's screenshot $file was not written"
        done < <(grep '^screenshot ' "$text" || true)
        ran=$((ran + 1)) ;;
    store)
        dir=$work/store-$ran
        mkdir -p "$dir/data"
        cp "$text" "$dir/data/store"
        # Every key reads back with the value shown (a bool as true/false).
        awk 'NR > 1 && NF == 3 { v = $3; if ($1 == "b") v = ($3 == 1 ? "true" : "false"); print "expect store " $2 " " v }' \
            "$text" >"$dir/check.qa"
        "$tavrin" --headless --script "$dir/check.qa" --data-dir "$dir/data" >"$dir/out" 2>"$dir/err" ||
            fail "$where: the saved game shown does not read back: $(cat "$dir/err")"
        grep -q unreadable "$dir/err" && fail "$where: the saved game shown is taken as unreadable"
        ran=$((ran + 1)) ;;
    sh)
        case $text in
        'cmake --install build/release --prefix ~/.local' | 'cmake --build build/release --target uninstall' | \
            'build/release/tavrin --help')
            run "$where" "$text" ;;
        # They open the game's window: the desktop tests (tests/desktop_*.test.sh) play it under Xvfb.
        './run' | './run --fullscreen' | 'build/release/tavrin' | 'build/release/tavrin --window 600x800' | \
            '~/.local/bin/tavrin' | 'build/release/tavrin --script assets/qa/demo.qa')
            skip ;;
        # This very run.
        './test') skip ;;
        # The browser build and test: shell.web builds the site (platform/web/run.sh --build-only)
        # and plays it; serving runs until stopped; the load benchmark takes minutes.
        './run --web' | './run --web --port 9000' | './run --web --build-only' | 'tests/web.test.sh' | \
            'bench/web_load.sh')
            skip ;;
        *) fail "$where: '$text' is a command this test does not know: run it here, or name why it cannot run headless" ;;
        esac ;;
    esac
done <"$work/examples"

[ $failures -eq 0 ] || exit 1
echo "docs: $ran examples ran as shown, $skipped commands need a window, a browser or this run"
