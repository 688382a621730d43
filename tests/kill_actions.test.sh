#!/bin/bash
# SPDX-License-Identifier: MIT
# Changes that land whole: the game is killed (SIGKILL, injected by strace) at every rename of
# the saved game in turn while it makes a first launch, a "Start again", a PIN change at the
# cash machine and a card PIN. Each kill must leave every value of the action as it was before
# it or as it is after it, never a mixture, in a store the game reads back.
#   tests/kill_actions.test.sh TAVRIN
set -u
tavrin=$1
case $tavrin in /*) ;; *) tavrin=$(pwd)/$tavrin ;; esac
export LC_ALL=C
# LeakSanitizer cannot work under ptrace: a sanitized build is traced without it.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
command -v strace >/dev/null || {
    echo "FAIL: strace is missing (tools/deps.sh test installs it)" >&2
    exit 1
}
work=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-killact.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
renames=rename,renameat,renameat2
. "$(dirname "$0")/lib/atm_play.sh"

# The values of KEYS in the store file FILE, "-" for a missing one.
valuesOf() {
    local file=$1 key out=""
    shift
    for key in "$@"; do
        v=$(awk -v k="$key" '$2 == k { print $3 }' "$file" 2>/dev/null)
        out="$out ${v:--}"
    done
    echo "${out# }"
}

# check NAME FIXTURE(or -) SCRIPT "BEFORE" "AFTER" KEY...
check() {
    local name=$1 fixture=$2 script=$3 before=$4 after=$5
    shift 5
    local dir=$work/$name
    fresh() {
        rm -rf "$dir"
        mkdir "$dir"
        [ "$fixture" = - ] || cp "$fixture" "$dir/store"
    }
    fresh
    # The run without a kill: how many renames it makes, and where it ends.
    strace -f -qq -o "$work/$name.trace" -e trace=$renames \
        "$tavrin" --headless --script "$script" --data-dir "$dir" --seed 1 >"$work/$name.out" 2>&1 ||
        {
            fail "$name: the play does not run to its end: $(cat "$work/$name.out")"
            return
        }
    local n
    n=$(grep -c 'store' "$work/$name.trace")
    local final
    final=$(valuesOf "$dir/store" "$@")
    [ "$final" = "$after" ] || {
        fail "$name: the play ends with '$final', not '$after'"
        return
    }
    [ "$n" -ge 1 ] || {
        fail "$name: the play saved nothing"
        return
    }
    local k before_failures=$failures
    for k in $(seq "$n"); do
        fresh
        (strace -f -qq -o /dev/null -e trace=$renames -e inject=$renames:signal=KILL:when=$k \
            "$tavrin" --headless --script "$script" --data-dir "$dir" --seed 1 >/dev/null 2>&1; true) 2>/dev/null
        local got="(no store)"
        [ -f "$dir/store" ] && got=$(valuesOf "$dir/store" "$@")
        [ "$fixture" = - ] && [ ! -f "$dir/store" ] && got=$before
        case $got in
            "$before" | "$after") ;;
            *) fail "$name: killed at rename $k of $n: '$got' is neither before ('$before') nor after ('$after')" ;;
        esac
        if [ -f "$dir/store" ]; then
            printf 'wait 0.1\n' >"$work/check.qa"
            "$tavrin" --headless --script "$work/check.qa" --data-dir "$dir" >/dev/null 2>"$work/check.err" ||
                fail "$name: killed at rename $k: the game does not start on it: $(cat "$work/check.err")"
            ls "$dir" | grep -q unreadable && fail "$name: killed at rename $k: the store was set aside"
        fi
    done
    [ "$failures" = "$before_failures" ] &&
        echo "$name: killed at each of $n renames; each left the values before or after"
}

# --- first launch: every default or none --------------------------------------------------
printf 'wait 0.5\n' >"$work/launch.qa"
check launch - "$work/launch.qa" "- - - - - - - -" "1 0 0 0 0 0 0 1" \
    isGameLaunchFirstTime Current_Balence Pssword_1 Pssword_2 Pssword_3 Pssword_4 password_reset isMusicOn

# --- Start again in the grown-ups' corner ---------------------------------------------------
cat >"$work/again.store" <<'STORE'
tavrin-store 1
i Current_Balence 2500
i Pssword_1 1
b Pssword_bool_1 1
i Pssword_2 2
b Pssword_bool_2 1
i Pssword_3 3
b Pssword_bool_3 1
i Pssword_4 4
b Pssword_bool_4 1
b isGameLaunchFirstTime 1
b isMusicOn 1
i isReviewCancle 1
b isSoundOn 1
b password_reset 1
end
STORE
cat >"$work/again.qa" <<'QA'
wait 5.1
down 728 984
wait 2.1
gate answer
wait 0.1
tap 384 470
wait 0.1
tap 384 524
wait 0.1
tap 384 524
wait 0.5
expect store Current_Balence 0
QA
check start-again "$work/again.store" "$work/again.qa" "2500 1 2 3 4 1 1 1 1 1" "0 0 0 0 0 0 0 0 0 0" \
    Current_Balence Pssword_1 Pssword_2 Pssword_3 Pssword_4 password_reset \
    Pssword_bool_1 Pssword_bool_2 Pssword_bool_3 Pssword_bool_4

# --- PIN change at the cash machine: 0000 to 4719 -----------------------------------------
atm_store >"$work/change.store"
{
    atm_menu_qa
    cat <<'QA'
wait 2.2
tap 295 510
wait 0.5
tap 130 265
wait 0.5
tap 130 165
wait 0.5
tap 130 365
wait 0.5
tap 390 165
wait 0.5
tap 590 65
wait 0.5
expect store Pssword_4 9
QA
} >"$work/change.qa"
check pin-change "$work/change.store" "$work/change.qa" "0 0 0 0" "4 7 1 9" Pssword_1 Pssword_2 Pssword_3 Pssword_4

# --- the card's PIN: 5555 to 3079 ----------------------------------------------------------
cat >"$work/card.store" <<'STORE'
tavrin-store 1
b isGameLaunchFirstTime 1
b isMusicOn 1
b isSoundOn 1
i isReviewCancle 1
b password_reset 0
i Pssword_1 5
i Pssword_2 5
i Pssword_3 5
i Pssword_4 5
end
STORE
cat >"$work/card.qa" <<'QA'
wait 5
tap 367 234
wait 1.1
tap 135 322
wait 1.1
tap 384 402
type Sam
enter
tap 687 962
wait 0.6
tap 390 660
wait 0.6
tap 260 360
wait 0.6
tap 130 460
wait 0.6
tap 390 460
wait 0.6
tap 590 360
wait 1.1
expect store Pssword_1 3
QA
check card-pin "$work/card.store" "$work/card.qa" "5 5 5 5" "3 0 7 9" Pssword_1 Pssword_2 Pssword_3 Pssword_4

# --- SIGTERM in the middle of a save: the save is finished, then the signal ends the game --
dir=$work/term
mkdir "$dir"
printf 'wait 0.5\nwait 60\n' >"$work/term.qa"
strace -f -qq -o /dev/null -e trace=$renames -e inject=$renames:delay_enter=2000000:when=1 \
    "$tavrin" --headless --script "$work/term.qa" --data-dir "$dir" >/dev/null 2>&1 &
tracer=$!
for _ in $(seq 200); do
    [ -e "$dir/store.tmp" ] && break
    sleep 0.05
done
game=$(pgrep -P "$tracer" | head -1)
if [ -z "$game" ] || [ ! -e "$dir/store.tmp" ]; then
    fail "term: the first save did not start"
else
    kill -TERM "$game"
    wait "$tracer"
    code=$?
    [ "$code" = 143 ] || fail "term: the game did not end by SIGTERM (exit $code)"
    got=$(valuesOf "$dir/store" isGameLaunchFirstTime Current_Balence 2>/dev/null)
    [ "$got" = "1 0" ] || fail "term: the save under way when SIGTERM came was lost ('$got')"
    [ "$failures" = 0 ] && echo "term: a save under way when SIGTERM came was finished first"
fi

[ "$failures" = 0 ] || exit 1
