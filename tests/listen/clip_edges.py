# SPDX-License-Identifier: MIT
"""Every voice clip, decoded as the game decodes it (voice_render: SDL_mixer), starts at its
speech and ends faded: sound from the first 5 ms on and in the last 20 ms, the last millisecond
at most a tenth of the level just before the 15 ms fade, and as long as clips.txt says (1 ms).
    tests/listen/clip_edges.py VOICE_RENDER        (assets from $TAVRIN_ASSETS)
"""
import array
import math
import os
import subprocess
import sys
import tempfile
import wave

RATE = 32000
SPEECH = 10 ** (-40 / 20)  # a 5 ms window above -40 dBFS peak holds speech


def peak(s):
    return max((abs(v) for v in s), default=0.0)


def check(name, samples, listed):
    ms = RATE // 1000
    problems = []
    if abs(len(samples) / RATE - listed) > 0.001:
        problems.append(f"decodes to {len(samples) / RATE:.4f} s, clips.txt says {listed:.3f}")
    if len(samples) < 40 * ms:
        return problems + ["is shorter than 40 ms"]
    if peak(samples[:5 * ms]) < SPEECH:
        lead = next((i for i, v in enumerate(samples) if abs(v) >= SPEECH), len(samples))
        problems.append(f"starts with {1000 * lead / RATE:.0f} ms before its speech")
    last = max((i for i, v in enumerate(samples) if abs(v) >= SPEECH), default=0)
    before_fade = peak(samples[-20 * ms:-15 * ms])
    if len(samples) - last > 20 * ms:
        problems.append(f"ends with {1000 * (len(samples) - last) / RATE:.0f} ms after its speech")
    elif before_fade >= SPEECH and peak(samples[-ms:]) > before_fade / 10:
        problems.append(f"stops abruptly (last ms at {20 * math.log10(peak(samples[-ms:]) / before_fade):.0f} dB "
                        "of the sound before it)")
    return problems


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    assets = os.environ.get("TAVRIN_ASSETS", os.path.join(os.path.dirname(__file__), "..", "..", "assets"))
    listed = {}
    with open(os.path.join(assets, "voice", "clips.txt")) as fh:
        for line in fh:
            if line.strip() and not line.startswith("#"):
                name, seconds = line.split()[:2]
                listed[name] = float(seconds)
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for name, seconds in listed.items():
            wav = os.path.join(work, "clip.wav")
            subprocess.run([argv[1], wav, str(RATE), "clips", name], check=True, stdout=subprocess.DEVNULL)
            with wave.open(wav, "rb") as w:
                pcm = array.array("h")
                pcm.frombytes(w.readframes(w.getnframes()))
            for p in check(name, [v / 32768 for v in pcm], seconds):
                print(f"FAIL: {name} {p}", file=sys.stderr)
                failures += 1
    if failures:
        print(f"{failures} clip edge check(s) failed", file=sys.stderr)
        return 1
    print(f"all {len(listed)} clips start at their speech, end faded and last as listed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
