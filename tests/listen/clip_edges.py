# SPDX-License-Identifier: MIT
"""Every voice clip of every language (voice/clips.txt and each lang/LL/voice/clips_lang.txt),
decoded as the game decodes it (voice_render: SDL_mixer), starts at its speech and ends faded:
sound from the first 5 ms on and in the last 20 ms, the last millisecond at most a quarter of the
level just before the 15 ms fade (or no speech), as long as its list says (1 ms), and of a sane length for what
it says (LENGTHS: a number word or a currency's name a few syllables, a sentence a few seconds).
Every English clip must pass; of the other languages' clips at most OTHER_LANGUAGES_BOUND problems
are allowed (each is printed).
    tests/listen/clip_edges.py VOICE_RENDER        (assets from $TAVRIN_ASSETS)
"""
import array
import concurrent.futures
import math
import os
import subprocess
import sys
import tempfile
import wave

RATE = 32000
SPEECH = 10 ** (-40 / 20)  # a 5 ms window above -40 dBFS peak holds speech
# The generator cuts a clip at its first and last sound over -40 dBFS; the Opus coder gives the
# quietest of those edges back up to 7 dB lower ("t", "p"): at the edges, sound over -50 dBFS
# counts (a lead-in of encoder delay, or a lost end, is silence).
EDGE = 10 ** (-50 / 20)
# The last millisecond against the sound before the fade: the coder leaves the 15 ms fade of
# the English clips 15 dB down at least; a clip cut short keeps its full level. A last
# millisecond that is no speech (under -40 dBFS) ends it quietly whatever came before.
ABRUPT = 0.25
# Shortest and longest (s) a clip may be: number words ("n_..." and English's digits, "thousand"),
# currency names ("cur_..."), sentences. When made the longest were 1.9 s (a Hindi number word),
# 3.0 s (a Hindi currency name) and 6.9 s (the Chinese question about another transaction).
LENGTHS = {"number": (0.1, 2.5), "currency": (0.1, 3.5), "sentence": (0.25, 8.0)}
NUMBER_WORDS = {"thousand", "million", "billion", "minus", "dollar", "dollars"}
# Problems of the other languages' clips when they were made: 6 of 953 clips (espeak-ng 5,
# Russian 1): 5 ending in a hiss or a breath that comes back from the coder at -8..-12 dB in
# their last millisecond, one with 57 ms after its speech (the mp3s before them: 40). A decoder
# that drops its last milliseconds (converting to another rate) or the encoder's delay decoded
# too makes most clips fail.
OTHER_LANGUAGES_BOUND = 40


def kind(name):
    if name.startswith("cur_"):
        return "currency"
    if name.startswith("n_") or name.isdigit() or name in NUMBER_WORDS:
        return "number"
    return "sentence"


def peak(s):
    return max((abs(v) for v in s), default=0.0)


def check(name, samples, listed):
    ms = RATE // 1000
    problems = []
    if abs(len(samples) / RATE - listed) > 0.001:
        problems.append(f"decodes to {len(samples) / RATE:.4f} s, clips.txt says {listed:.3f}")
    low, high = LENGTHS[kind(name)]
    if not low <= len(samples) / RATE <= high:
        problems.append(f"lasts {len(samples) / RATE:.3f} s, not {low}..{high} s as a {kind(name)} does")
    if len(samples) < 40 * ms:
        return problems + ["is shorter than 40 ms"]
    if peak(samples[:5 * ms]) < EDGE:
        lead = next((i for i, v in enumerate(samples) if abs(v) >= EDGE), len(samples))
        problems.append(f"starts with {1000 * lead / RATE:.0f} ms before its speech")
    last = max((i for i, v in enumerate(samples) if abs(v) >= EDGE), default=0)
    before_fade = peak(samples[-20 * ms:-15 * ms])
    if len(samples) - last > 20 * ms:
        problems.append(f"ends with {1000 * (len(samples) - last) / RATE:.0f} ms after its speech")
    elif before_fade >= SPEECH and peak(samples[-ms:]) > max(before_fade * ABRUPT, SPEECH):
        problems.append(f"stops abruptly (last ms at {20 * math.log10(peak(samples[-ms:]) / before_fade):.0f} dB "
                        "of the sound before it)")
    return problems


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    assets = os.environ.get("TAVRIN_ASSETS", os.path.join(os.path.dirname(__file__), "..", "..", "assets"))
    lists = [("", os.path.join(assets, "voice", "clips.txt"))]
    lang_dir = os.path.join(assets, "lang")
    for tag in sorted(os.listdir(lang_dir)) if os.path.isdir(lang_dir) else []:
        path = os.path.join(lang_dir, tag, "voice", "clips_lang.txt")
        if os.path.isfile(path):
            lists.append((tag, path))
    jobs = []
    for tag, path in lists:
        with open(path, encoding="utf-8") as fh:
            for line in fh:
                if line.strip() and not line.startswith("#"):
                    name, seconds = line.split()[:2]
                    jobs.append((tag, name, float(seconds)))

    def one(job):
        tag, name, seconds = job
        with tempfile.TemporaryDirectory() as work:
            wav = os.path.join(work, "clip.wav")
            env = dict(os.environ, TAVRIN_VOICE_LANG=tag)
            subprocess.run([argv[1], wav, str(RATE), "clips", name], check=True, stdout=subprocess.DEVNULL,
                           env=env)
            with wave.open(wav, "rb") as w:
                pcm = array.array("h")
                pcm.frombytes(w.readframes(w.getnframes()))
        return [f"{tag or 'en'} {name} {p}" for p in check(name, [v / 32768 for v in pcm], seconds)]

    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        problems = [p for found in pool.map(one, jobs) for p in found]
    english = [p for p in problems if p.startswith("en ")]
    others = [p for p in problems if not p.startswith("en ")]
    for p in english:
        print(f"FAIL: {p}", file=sys.stderr)
    for p in others:
        print(f"  {p}")
    print(f"other languages: {len(others)} problems (bound {OTHER_LANGUAGES_BOUND})")
    if len(others) > OTHER_LANGUAGES_BOUND:
        print(f"FAIL: {len(others)} problems in the other languages' clips, over {OTHER_LANGUAGES_BOUND}",
              file=sys.stderr)
    if english or len(others) > OTHER_LANGUAGES_BOUND:
        print(f"{len(english)} English clip edge check(s) failed", file=sys.stderr)
        return 1
    print(f"all {len(jobs)} clips of {len(lists)} languages start at their speech, end faded, last as "
          "listed and as long as what they say")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
