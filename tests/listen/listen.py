# SPDX-License-Identifier: MIT
"""Listening test of the voice: an offline recogniser (pocketsphinx, US English model) hears
  - every number piece on its own, against a grammar of number words: each must be heard exactly;
  - amounts and PIN digits joined as the game plays them (voice_render: the engine's schedule on
    the 60 fps clock, the desktop's decoder), against the same grammar: each must be heard exactly;
  - every sentence clip with the open language model: the word error rate must stay within
    PHRASE_WER_BOUND;
  - every currency's name (cur_CODE_one, cur_CODE_other) against a grammar of the names: all but
    CURRENCY_MISSES_BOUND must be heard exactly.
    tests/listen/listen.py VOICE_RENDER [--old OLD_ASSETS]
--old also measures a set of clips made before (word clips joined one by one) and prints both.
Assets from $TAVRIN_ASSETS.
"""
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile
import wave

MODEL = "/usr/share/pocketsphinx/model/en-us"
# The word error rate over the sentence clips with the open model was 21.7 % (28 of 129 words)
# when these clips were made (the mp3s at 48 kbit/s before them: 23.3 %); a little room above it.
PHRASE_WER_BOUND = 0.28
# Joined amounts and digits, as the game says them.
AMOUNTS = [0, 5, 15, 90, 100, 2500, 1234567, -5, 1, 40, 60, 80, 2147483647, -2147483648]
DIGITS = ["1234", "0000", "9085"]
NUMBER_CLIPS = {"thousand", "million", "billion", "minus", "dollar", "dollars"}
# Currency names heard as another name at most: when the clips were made, two ("pound" and
# "Egyptian pound" heard with an "-s"; the mp3s before them: "pound" and "Swiss francs", its "-s"
# after "k" heard as "Swiss franc", Festival says F R AE NG K S).
CURRENCY_MISSES_BOUND = 2
# Currency names the recogniser's dictionary lacks, in its phones.
EXTRA_WORDS = {"reals": "R IY L Z", "riyal": "R IY AA L", "emirati": "EH M ER AA T IY",
               "dirham": "D ER HH AE M"}


def is_currency(name):
    return name.startswith("cur_")

ONES = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
        "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen",
        "nineteen"]
TENS = ["", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"]
# English number syntax over the number words: the recogniser hears a number, as a listener
# expects one. The pieces alone ("thousand", "dollars") are words of their own.
GRAMMAR = """#JSGF V1.0;
grammar numbers;
public <utt> = [minus] <amount> [dollar | dollars] | <word>;
<word> = minus | thousand | million | billion | dollar | dollars | hundred;
<amount> = zero | [<h> billion] [<h> million] [<h> thousand] [<h>];
<h> = <one> hundred [<u100>] | <u100>;
<u100> = <one> | <teen> | <ten> [<one>];
<one> = one | two | three | four | five | six | seven | eight | nine;
<teen> = ten | eleven | twelve | thirteen | fourteen | fifteen | sixteen | seventeen | eighteen | nineteen;
<ten> = twenty | thirty | forty | fifty | sixty | seventy | eighty | ninety;
"""
# A PIN's digits.
DIGITS_GRAMMAR = ("#JSGF V1.0;\ngrammar digits;\npublic <utt> = <d>+;\n<d> = "
                  + " | ".join(ONES[:10]) + ";\n")
# Any sequence of the number words (for the report: how often words alone are confused).
WORD_LOOP = ("#JSGF V1.0;\ngrammar words;\npublic <utt> = <w>+;\n<w> = "
             + " | ".join(ONES + TENS[2:] + ["hundred"] + sorted(NUMBER_CLIPS)) + ";\n")


def spell(n):
    """English words of n (the oracle, written apart from the game's own)."""
    if n == 0:
        return ["zero"]
    if n < 0:
        return ["minus"] + spell(-n)
    out = []
    for size, word in ((10 ** 9, "billion"), (10 ** 6, "million"), (1000, "thousand")):
        if n >= size:
            out += spell(n // size) + [word]
            n %= size
    if n >= 100:
        out += [ONES[n // 100], "hundred"]
        n %= 100
    if n >= 20:
        out.append(TENS[n // 10])
        n %= 10
        if n:
            out.append(ONES[n])
    elif n:
        out.append(ONES[n])
    return out


def dollars(n):
    return spell(n) + ["dollar" if abs(n) == 1 else "dollars"]


def words(text):
    text = re.sub(r"\b([A-Z]) ([A-Z]) ([A-Z])\b", r"\1\2\3", text)  # "A T M": one word, "atm"
    return re.sub(r"[^a-z' ]", " ", text.lower().replace("-", " ")).split()


def distance(a, b):
    d = list(range(len(b) + 1))
    for i, x in enumerate(a, 1):
        prev, d[0] = d[0], i
        for j, y in enumerate(b, 1):
            prev, d[j] = d[j], min(d[j] + 1, d[j - 1] + 1, prev + (x != y))
    return d[len(b)]


def clips_of(assets):
    out = {}
    with open(os.path.join(assets, "voice", "clips.txt")) as fh:
        for line in fh:
            if line.startswith("#") or not line.strip():
                continue
            name, _, text = line.rstrip("\n").split(" ", 2)
            out[name] = text
    return out


def pad(path, seconds=0.3):
    with wave.open(path, "rb") as w:
        params, frames = w.getparams(), w.readframes(w.getnframes())
    silence = b"\0\0" * int(seconds * params.framerate)
    with wave.open(path, "wb") as w:
        w.setparams(params)
        w.writeframes(silence + frames + silence)


class Listener:
    def __init__(self, render, assets, work):
        self.render, self.assets, self.work, self.items, self.jobs = render, assets, work, [], []
        self.pool = concurrent.futures.ThreadPoolExecutor(4)

    def add(self, key, args, expected):
        wav = os.path.join(self.work, f"u{len(self.items)}.wav")
        self.jobs.append(self.pool.submit(self._render, wav, args))
        self.items.append((key, os.path.basename(wav)[:-4], expected))

    def _render(self, wav, args):
        env = dict(os.environ, TAVRIN_ASSETS=self.assets)
        subprocess.run([self.render, wav, "16000"] + args, check=True, env=env, stdout=subprocess.DEVNULL)
        pad(wav)

    def hear(self, grammar, keep=False, extra_words=None):
        for job in self.jobs:
            job.result()
        self.jobs = []
        ctl = os.path.join(self.work, "ctl")
        hyp = os.path.join(self.work, "hyp")
        with open(ctl, "w") as fh:
            fh.write("".join(u + "\n" for _, u, _ in self.items))
        dictionary = MODEL + "/cmudict-en-us.dict"
        if extra_words:
            dictionary = os.path.join(self.work, "words.dict")
            with open(MODEL + "/cmudict-en-us.dict") as src, open(dictionary, "w") as fh:
                fh.write(src.read())
                fh.write("".join(f"{w} {p}\n" for w, p in sorted(extra_words.items())))
        cmd = ["pocketsphinx_batch", "-hmm", MODEL + "/en-us", "-dict", dictionary,
               "-adcin", "yes", "-cepdir", self.work, "-cepext", ".wav", "-ctl", ctl, "-hyp", hyp,
               "-dither", "no", "-logfn", os.devnull]
        if grammar:
            gram = os.path.join(self.work, "numbers.gram")
            with open(gram, "w") as fh:
                fh.write(grammar)
            cmd += ["-jsgf", gram]
        else:
            cmd += ["-lm", MODEL + "/en-us.lm.bin"]
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        heard = {}
        with open(hyp) as fh:
            for line in fh:
                m = re.match(r"(.*)\((\S+) [-\d]+\)\s*$", line)
                if m:
                    heard[m.group(2)] = m.group(1).split()
        out = [(key, expected, heard.get(u, [])) for key, u, expected in self.items]
        if not keep:
            self.items = []
        return out


def measure(render, assets, old, work):
    """Heard results of the pieces, the joined table and the phrases of one set of clips."""
    clips = clips_of(assets)
    lis = Listener(render, assets, work)
    is_piece = (lambda n: n in ONES + TENS + ["hundred"] + list(NUMBER_CLIPS)) if old else (
        lambda n: n.isdigit() or n in NUMBER_CLIPS)
    for name, text in clips.items():
        if is_piece(name):
            lis.add(name, ["clips", name], words(text))
    loop = lis.hear(WORD_LOOP, keep=True)
    pieces = lis.hear(GRAMMAR)
    for n in AMOUNTS:
        lis.add(f"{n} dollars", ["clips"] + dollars(n) if old else ["dollars", str(n)], dollars(n))
    loop_joined = lis.hear(WORD_LOOP, keep=True)
    open_joined = lis.hear(None, keep=True)
    joined = lis.hear(GRAMMAR)
    for d in DIGITS:
        said = [ONES[int(c)] for c in d]
        lis.add(f"PIN {d}", ["clips"] + said if old else ["digits", d], said)
    joined += lis.hear(DIGITS_GRAMMAR)
    for name, text in clips.items():
        if not is_piece(name) and not is_currency(name):
            lis.add(name, ["clips", name], words(text))
    phrases = lis.hear(None)
    names = sorted({" ".join(words(t)) for n, t in clips.items() if is_currency(n)})
    for name, text in clips.items():
        if is_currency(name):
            lis.add(name, ["clips", name], words(text))
    currencies = lis.hear("#JSGF V1.0;\ngrammar money;\npublic <utt> = " + " | ".join(names) + ";\n",
                          extra_words=EXTRA_WORDS) if names else []
    return pieces, joined, phrases, loop, loop_joined, open_joined, currencies


def wer(results):
    errors = sum(distance(e, h) for _, e, h in results)
    total = sum(len(e) for _, e, _ in results)
    return errors / max(1, total), errors, total


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    render = argv[1]
    old = argv[argv.index("--old") + 1] if "--old" in argv else None
    assets = os.environ.get("TAVRIN_ASSETS", os.path.join(os.path.dirname(__file__), "..", "..", "assets"))
    with tempfile.TemporaryDirectory() as work:
        after = measure(render, assets, False, work)
        pieces, joined, phrases = after[:3]
        currencies = after[6]
        if old:
            before = measure(render, old, True, work)
            print("word error rate                     before (old clips)   after")
            common = {k for k, _, _ in before[2]} & {k for k, _, _ in after[2]}
            both = tuple([r for r in m[2] if r[0] in common] for m in (before, after))
            for label, a, b in zip(("number pieces (number grammar)", "joined (number grammar)",
                                    "sentences (open model)", "number pieces (word loop)",
                                    "joined (word loop)", "joined amounts (open model)",
                                    "sentences in both sets (open)"), before[:6] + (both[0],),
                                   after[:6] + (both[1],)):
                wa, wb = wer(a), wer(b)
                print(f"{label:34} {100 * wa[0]:5.1f} % ({wa[1]}/{wa[2]})   {100 * wb[0]:5.1f} % ({wb[1]}/{wb[2]})")
            for key, e, h in before[0] + before[1]:
                if e != h:
                    print(f"  before, number grammar: {key}: heard \"{' '.join(h)}\"")
    failures = 0
    for key, expected, heard in pieces + joined:
        if heard != expected:
            print(f"FAIL: {key}: said \"{' '.join(expected)}\", heard \"{' '.join(heard)}\"", file=sys.stderr)
            failures += 1
    misses = [(key, e, h) for key, e, h in currencies if e != h]
    for key, expected, heard in misses:
        print(f"  currency {key}: said \"{' '.join(expected)}\", heard \"{' '.join(heard)}\"")
    print(f"{len(currencies)} currency names, {len(misses)} heard as another (bound {CURRENCY_MISSES_BOUND})")
    if len(misses) > CURRENCY_MISSES_BOUND:
        print(f"FAIL: {len(misses)} currency names heard as another, over {CURRENCY_MISSES_BOUND}", file=sys.stderr)
        failures += 1
    rate, errors, total = wer(phrases)
    for key, expected, heard in phrases:
        if heard != expected:
            print(f"  sentence {key}: heard \"{' '.join(heard)}\"")
    print(f"{len(pieces)} number pieces, {len(joined)} joined amounts and digits; sentences: word error rate "
          f"{100 * rate:.1f} % ({errors}/{total}), bound {100 * PHRASE_WER_BOUND:.0f} %")
    if rate > PHRASE_WER_BOUND:
        print(f"FAIL: sentence word error rate {100 * rate:.1f} % is over {100 * PHRASE_WER_BOUND:.0f} %",
              file=sys.stderr)
        failures += 1
    if failures:
        print(f"{failures} listening check(s) failed", file=sys.stderr)
        return 1
    print("every number piece and joined amount heard as said")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
