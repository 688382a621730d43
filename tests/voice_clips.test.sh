#!/bin/sh
# SPDX-License-Identifier: MIT
# Listen-checks of the voice, by numbers, in every language: every clip in voice/clips.txt and
# in each lang/LL/voice/clips_lang.txt exists, and only those; each is mono Ogg Opus, not silent,
# not clipped, and within 3 dB RMS of the English clips' median, which itself lies within 3 dB of
# the effects' median. (Figures of the clip as opusdec decodes it; the lengths and edges are
# checked as the game decodes them, in tests/listen/clip_edges.py.)
#   tests/voice_clips.test.sh [TAVRIN]    (assets from $TAVRIN_ASSETS or beside this script)
set -u
assets=${TAVRIN_ASSETS:-$(dirname "$0")/../assets}
voice=$assets/voice
list=$voice/clips.txt
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
[ -f "$list" ] || { echo "FAIL: no $list" >&2; exit 1; }

# stat FILE NAME: one figure of `sox stats` (the whole file: the first column).
rms() { sox "$1" -n stats 2>&1 | awk '/^RMS lev dB/ { print $4; exit }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-voice.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

# measure DIR LIST TAG: one line "TAG/NAME RMS PEAK FLAT LENGTH LISTED CHANNELS" per clip of LIST
# into $work/clips.TAG; a clip listed but missing (or with no text) counts as a failure.
measure() {
    grep -v '^#' "$2" | while read -r name seconds text; do
        f=$1/$name.opus
        if [ ! -f "$f" ]; then
            echo "FAIL: $3: $name is listed but $f is missing" >&2
            echo x >>"$work/missing"
            continue
        fi
        [ -n "$text" ] || { echo "FAIL: $3: $name has no text in the list" >&2; echo x >>"$work/missing"; }
        # An Ogg Opus stream: its first page holds the OpusHead packet.
        if [ "$(head -c 36 "$f" | tail -c 8)" != OpusHead ]; then
            echo "FAIL: $3: $f is not an Ogg Opus file" >&2
            echo x >>"$work/missing"
            continue
        fi
        wav=$work/decoded.$3.wav
        if ! opusdec --quiet --rate 32000 "$f" "$wav" 2>/dev/null; then
            echo "FAIL: $3: opusdec cannot decode $f" >&2
            echo x >>"$work/missing"
            continue
        fi
        stats=$(sox "$wav" -n stats 2>&1)
        r=$(echo "$stats" | awk '/^RMS lev dB/ { print $4 }')
        pk=$(echo "$stats" | awk '/^Pk lev dB/ { print $4 }')
        flat=$(echo "$stats" | awk '/^Flat factor/ { print $3 }')
        len=$(echo "$stats" | awk '/^Length s/ { print $3 }')
        ch=$(soxi -c "$wav")
        echo "$3/$name $r $pk $flat $len $seconds $ch" >>"$work/clips.$3"
    done
    for f in "$1"/*.mp3 "$1"/*.opus; do
        [ -e "$f" ] || continue
        n=$(basename "$f"); n=${n%.*}
        case $f in *.mp3) fail "$f: the voice's clips are .opus files" ;; esac
        grep -q "^$n " "$2" || fail "$f is in no line of $(basename "$2")"
    done
}

measure "$voice" "$list" en
for dir in "$assets"/lang/*/voice; do
    [ -d "$dir" ] || continue
    tag=$(basename "$(dirname "$dir")")
    if [ -f "$dir/clips_lang.txt" ]; then
        measure "$dir" "$dir/clips_lang.txt" "$tag"
    else
        fail "$dir has no clips_lang.txt"
    fi
done
[ -f "$work/missing" ] && failures=$((failures + $(wc -l <"$work/missing")))
cat "$work"/clips.* >"$work/clips"

clips_median=$(awk '{ print $2 }' "$work/clips.en" | median)
for f in "$assets"/*.mp3; do
    case $(basename "$f") in bg_music.mp3) continue ;; esac
    rms "$f"
done | median >"$work/effects"
effects_median=$(cat "$work/effects")
echo "voice: $(wc -l <"$work/clips.en") English clips, median RMS $clips_median dB; effects median RMS $effects_median dB"
for f in "$work"/clips.*; do
    awk -v t="${f##*.}" '{ n++; r += $2; if (min == "" || $2 < min) min = $2; if (max == "" || $2 > max) max = $2; if (pk == "" || $3 > pk) pk = $3 }
        END { printf "  %s: %d clips, RMS %.1f..%.1f dB (mean %.1f), highest peak %.1f dB\n", t, n, min, max, r / n, pk }' "$f"
done

awk -v m="$clips_median" -v e="$effects_median" '
    function abs(x) { return x < 0 ? -x : x }
    {
        name = $1; r = $2; pk = $3; flat = $4; len = $5; listed = $6; ch = $7
        if (r == "-inf" || r < -40) { printf "FAIL: %s is silent (RMS %s dB)\n", name, r; next }
        if (abs(r - m) > 3) printf "FAIL: %s RMS %s dB is more than 3 dB from the English median %s\n", name, r, m
        # Clipped: at full scale, or flat at its top near it (a decoded wave may repeat a sample
        # at a smooth peak far below).
        if (pk >= -0.1 || (flat > 0 && pk >= -1)) printf "FAIL: %s clips (peak %s dB, flat factor %s)\n", name, pk, flat
        if (ch != 1) printf "FAIL: %s has %s channels, not 1\n", name, ch
    }
    END { if (abs(m - e) > 3) printf "FAIL: the voice (%s dB) is more than 3 dB from the effects (%s dB)\n", m, e }
' "$work/clips" >"$work/report"
if [ -s "$work/report" ]; then
    cat "$work/report" >&2
    failures=$((failures + $(wc -l <"$work/report")))
fi

[ "$failures" -eq 0 ] || { echo "$failures listen-check(s) failed" >&2; exit 1; }
echo "all voice clips pass"
