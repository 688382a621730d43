#!/bin/bash
# SPDX-License-Identifier: MIT
# Crash safety of the saved game: the game is killed (SIGKILL) at random moments while a script
# withdraws cash (a save per note) and buys in the shop (a save per item). After every kill the
# store must read back, as a whole file, with a balance the play really passed through.
#   tests/kill_saves.test.sh TAVRIN        (TAVRIN_KILLS=N for more kills than the default 30)
set -u
tavrin=$1
case $tavrin in /*) ;; *) tavrin=$(pwd)/$tavrin ;; esac
kills=${TAVRIN_KILLS:-30}
export LC_ALL=C
shopt -s dotglob
work=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-kill.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

. "$(dirname "$0")/lib/atm_play.sh"
atm_store >"$work/fixture"

# "2000" at the cash machine (twenty notes), the notice's OK to the shop, twelve apples.
{
    atm_menu_qa
    cat <<'QA'
wait 2.2
tap 295 610
wait 2.2
tap 420 510
wait 3.0
tap 660 519
wait 0.9833
print store Current_Balence
QA
    for _ in $(seq 19); do printf 'wait 0.5\nprint store Current_Balence\n'; done
    cat <<'QA'
wait 0.5
expect store Current_Balence 2500
tap 300 285
wait 1.0
tap 670 675
wait 0.6
tap 390 560
wait 1.0
tap 190 390
wait 1.0
expect screen level_2
wait 2
QA
    for _ in $(seq 12); do
        printf 'down 574 711\nmove 230 627\nup 230 627\nprint store Current_Balence\nwait 0.5\n'
    done
} >"$work/play.qa"

# The store's other lines: as in the fixture before the first save, as after the play since.
others() { grep -v '^i Current_Balence ' "$1"; }
# A whole store file: the header, lines "TYPE KEY VALUE" in key order, "end".
wellFormed() {
    awk 'NR == 1 { if ($0 != "tavrin-store 1") exit 1; next }
         $0 == "end" { ended = 1; next }
         ended || NF != 3 || $1 !~ /^[bif]$/ || (prev != "" && $2 <= prev) { exit 1 }
         { prev = $2 }
         END { exit !ended }' "$1"
}

# The run without a kill: every balance the play passes through.
mkdir "$work/ref"
cp "$work/fixture" "$work/ref/store"
start=$(date +%s%N)
"$tavrin" --headless --script "$work/play.qa" --data-dir "$work/ref" --seed 1 >"$work/ref.out" ||
    fail "the play does not run to its end: $(cat "$work/ref.out")"
span_us=$((($(date +%s%N) - start) / 1000))
allowed=" 500 $(sed -n 's/^store Current_Balence: //p' "$work/ref.out" | tr '\n' ' ')"
final=$(sed -n 's/^i Current_Balence //p' "$work/ref/store")
[ "$final" -lt 2500 ] || fail "no purchase was made (final balance $final)"
others "$work/fixture" >"$work/others.before"
others "$work/ref/store" >"$work/others.after"

RANDOM=${TAVRIN_KILL_SEED:-12}
midsave=0
for i in $(seq "$kills"); do
    dir="$work/kill"
    rm -rf "$dir"
    mkdir "$dir"
    cp "$work/fixture" "$dir/store"
    delay_us=$(((RANDOM * 32768 + RANDOM) % (span_us + 1)))
    "$tavrin" --headless --script "$work/play.qa" --data-dir "$dir" --seed 1 >/dev/null 2>&1 &
    pid=$!
    sleep "$(printf '%d.%06d' $((delay_us / 1000000)) $((delay_us % 1000000)))"
    # Every other kill waits on from there for the next save to be under way (a second entry
    # in the folder beside the store), so that many kills land inside a save.
    if [ $((i % 2)) = 0 ]; then
        while kill -0 "$pid" 2>/dev/null; do
            set -- "$dir"/*
            [ $# -gt 1 ] && break
        done
    fi
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    what="kill $i (after ${delay_us} us, TAVRIN_KILL_SEED=${TAVRIN_KILL_SEED:-12})"
    [ "$(ls -A "$dir" | grep -cv '^store$')" -gt 0 ] && midsave=$((midsave + 1))
    [ -f "$dir/store" ] || fail "$what: no store left"
    wellFormed "$dir/store" || fail "$what: torn store: $(cat "$dir/store")"
    balance=$(sed -n 's/^i Current_Balence //p' "$dir/store")
    case "$allowed" in *" $balance "*) ;; *) fail "$what: balance '$balance' was never played (${allowed})" ;; esac
    others "$dir/store" | cmp -s - "$work/others.before" || others "$dir/store" | cmp -s - "$work/others.after" ||
        fail "$what: the other values changed: $(cat "$dir/store")"
    # The game itself reads it back as it is.
    printf 'expect store Current_Balence %s\n' "$balance" >"$work/check.qa"
    "$tavrin" --headless --script "$work/check.qa" --data-dir "$dir" >/dev/null 2>"$work/check.err" ||
        fail "$what: the game does not read the store back: $(cat "$work/check.err")"
    ls "$dir" | grep -q unreadable && fail "$what: the game set the store aside as unreadable"
done
echo "$kills kills over ${span_us} us of play; $midsave left a save unfinished; every store read back"
