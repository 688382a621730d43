# SPDX-License-Identifier: MIT
"""The game's voice: every spoken clip, synthesised with Festival and the CMU US SLT HTS voice,
cut to its speech, brought to one loudness, encoded with opusenc as mono Ogg Opus into voice/,
and listed with its length in voice/clips.txt (the engine plays a phrase clip by clip from it).

A clip starts at its first sound and ends where its speech ends, faded over the last 15 ms; an
Ogg Opus file gives its encoder delay (pre-skip) and its length, so the decoders (SDL_mixer's
opusfile, the browsers) give back exactly these samples and a phrase's clips follow each other
without gaps.

Number pieces are cut out of carrier sentences ("I have twenty five dollars now."), so they are
said as part of a sentence, not as sentences of their own: "1".."99", "100".."900" ("five
hundred"), "thousand", "million", "billion", "minus", "dollar", "dollars", and the other
currencies' names ("euro", "euros": CURRENCY_NAMES). The game joins them (readAloud::number,
readAloud::dollars) to say any amount. The table NUMBER_PIECES is what another language replaces.

Re-running gives the same files (fixed encoder settings and stream serial, no padding).
    /usr/bin/python3 tools/assets/gen_voice.py [OUTPUT_DIR]   (default: assets/)
"""
import array
import math
import os
import shutil
import subprocess
import sys
import tempfile
import wave

SR = 32000  # the voice's own rate
# Loudness of every clip (RMS over its speech, dBFS), near the effects' own.
TARGET_RMS_DB = -17.0
PEAK_LIMIT = 10 ** (-1.0 / 20)  # -1 dBFS
# The clip as decoded stays under this: the coder's peaks can come back several dB over the
# levelled ones; a clip that would pass it is levelled again with its peaks held lower by as
# much (its loudness stays) and encoded again.
DECODED_PEAK_LIMIT = 10 ** (-1.0 / 20)
# kbit/s, mono Opus in its speech mode (SILK, wideband): tests/listen/listen.py's recogniser hears
# every number and joined amount exactly, the sentences as well as from the 48 kbit/s mp3s before.
BITRATE = 10
FADE_IN = 0.002  # s: no click at the cut
FADE_OUT = 0.015  # s, over the end of the speech
QUIET = 10 ** (-40 / 20)  # below this (-40 dBFS, 5 ms windows) is not speech

PHRASES = {
    # cash machine
    "current_balance_is": "Current balance is",
    "please_wait": "Please wait a little while.",
    "enter_pin": "Please enter your PIN number, and press Enter.",
    "wrong_pin": "Please enter the correct PIN code.",
    "choose_option": "Please choose an option.",
    "balance_inquiry": "Balance inquiry.",
    "withdraw_cash": "Withdraw cash.",
    "mini_statement": "Mini statement.",
    "pin_change": "PIN change.",
    "choose_amount": "Please choose an amount.",
    "your_balance_is": "Your current balance is",
    "new_balance_is": "Your new balance is",
    "take_card": "Please take your card.",
    "take_receipt": "Please take your receipt.",
    "take_cash": "Please take your cash.",
    "another_transaction": "Do you want another transaction? Yes, or no?",
    "lots_of_money": "You have lots of money! Go shopping?",
    "press_clear": "Press CLEAR, and try again.",
    "type_new_pin": "Type your new PIN.",
    "your_new_pin_is": "Your new PIN is",
    # main menu, level select
    "press_play": "Press Play.",
    "you_have": "You have",
    "my_card": "My card.",
    "atm": "A T M.",
    "shop": "Shop.",
    "update_your_pin": "Update your PIN.",
    # card set-up
    "your_name": "Your name. Please type your name.",
    "your_pin": "Your PIN. Please choose four numbers.",
    # shop
    "not_enough_money": "Not enough money! Get cash from the A T M?",
    # grown-ups' gate, quit question
    "ask_grown_up": "Ask a grown-up.",
    "want_to_quit": "Do you want to quit? Yes, or no?",
}

# English number words, and the pieces the game joins. Each piece is cut out of a carrier
# sentence: (clip, carrier, index of the piece's first word, its number of words).
ONES = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
        "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen",
        "nineteen"]
TENS = ["", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"]


def words_under_hundred(n):
    if n < 20:
        return ONES[n]
    return TENS[n // 10] + ("" if n % 10 == 0 else " " + ONES[n % 10])


# Re-takes: pieces that came out unclear in the usual carrier (heard as another number).
RETAKES = {88: "The number eighty eight is here."}


def number_pieces():
    pieces = []
    for n in range(0, 100):
        w = words_under_hundred(n)
        pieces.append((str(n), RETAKES.get(n, f"I have {w} dollars now."), 2, len(w.split())))
    for h in range(1, 10):
        pieces.append((str(100 * h), f"I have {ONES[h]} hundred dollars now.", 2, 2))
    for big in ("thousand", "million", "billion"):
        pieces.append((big, f"I have two {big} dollars now.", 3, 1))
    pieces.append(("minus", "It is minus five dollars now.", 2, 1))
    # After a vowel: cut after "five", its start ran into "-ty" as "-ty eight".
    pieces.append(("dollars", "I have twenty dollars.", 3, 1))
    pieces.append(("dollar", "I have one dollar.", 3, 1))
    return pieces


NUMBER_PIECES = number_pieces()

# The money's name after an amount, for every currency the grown-ups' corner offers but the dollar
# (said with "dollar"/"dollars" above): the clips cur_CODE_one (after "one") and cur_CODE_other,
# in CLDR's plural forms for English, as readAloud::dollars asks for them. A name several
# currencies share ("pesos", "dirhams") keeps its country; one only ours have stands alone.
CURRENCY_NAMES = {
    "EUR": ("euro", "euros"),
    "GBP": ("pound", "pounds"),
    "BRL": ("real", "reals"),
    "RUB": ("ruble", "rubles"),
    "INR": ("rupee", "rupees"),
    "CNY": ("yuan", "yuan"),
    "EGP": ("Egyptian pound", "Egyptian pounds"),
    "SAR": ("Saudi riyal", "Saudi riyals"),
    "AED": ("Emirati dirham", "Emirati dirhams"),
    "MXN": ("Mexican peso", "Mexican pesos"),
    "ARS": ("Argentine peso", "Argentine pesos"),
    "COP": ("Colombian peso", "Colombian pesos"),
    "CAD": ("Canadian dollar", "Canadian dollars"),
    "CHF": ("Swiss franc", "Swiss francs"),
    "MAD": ("Moroccan dirham", "Moroccan dirhams"),
}


def currency_pieces():
    """(clip, carrier, first word, words) of every currency's name, cut out of the end of a
    sentence with an amount in front as the game says it."""
    pieces = []
    for code, (one, other) in CURRENCY_NAMES.items():
        pieces.append((f"cur_{code}_one", f"I have one {one}.", 3, len(one.split())))
        pieces.append((f"cur_{code}_other", f"I have two thousand {other}.", 4, len(other.split())))
    return pieces


def run(cmd, **kw):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)


def read_wav(path):
    with wave.open(path, "rb") as w:
        assert w.getnchannels() == 1 and w.getsampwidth() == 2, path
        rate = w.getframerate()
        pcm = array.array("h")
        pcm.frombytes(w.readframes(w.getnframes()))
    return rate, [v / 32768.0 for v in pcm]


def write_wav(path, samples):
    pcm = array.array("h", (int(round(max(-1.0, min(1.0, v)) * 32767)) for v in samples))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(pcm.tobytes())


def synthesise(texts, tmp):
    """Festival says every text once; returns for each the wave file and its words'
    (start, end) times in seconds."""
    script = ["(voice_cmu_us_slt_arctic_hts)"]
    for i, text in enumerate(texts):
        wav = os.path.join(tmp, f"s{i}.wav")
        script.append(f'(set! utt (SynthText "{text}"))')
        script.append(f'(utt.save.wave utt "{wav}" \'riff)')
        script.append(f'(format t "utt {i}\\n")')
        script.append('(mapcar (lambda (w) (format t "%f %f\\n" (item.feat w "word_start") '
                      '(item.feat w "word_end"))) (utt.relation.items utt \'Word))')
    path = os.path.join(tmp, "say.scm")
    with open(path, "w") as fh:
        fh.write("\n".join(script) + "\n")
    out = subprocess.run(["festival", "--batch", path], check=True, capture_output=True, text=True).stdout
    times = {}
    current = None
    for line in out.splitlines():
        f = line.split()
        if len(f) == 2 and f[0] == "utt":
            current = int(f[1])
            times[current] = []
        elif len(f) == 2 and current is not None:
            times[current].append((float(f[0]), float(f[1])))
    return [(os.path.join(tmp, f"s{i}.wav"), times[i]) for i in range(len(texts))]


def speech_span(samples):
    """First and last sample of sound louder than QUIET (5 ms windows)."""
    win = int(0.005 * SR)
    loud = [i for i in range(0, len(samples), win)
            if max((abs(v) for v in samples[i:i + win]), default=0) > QUIET]
    if not loud:
        return 0, len(samples)
    first = loud[0]
    while first + 1 < len(samples) and abs(samples[first]) <= QUIET:
        first += 1
    last = min(len(samples), loud[-1] + win)
    while last > first + 1 and abs(samples[last - 1]) <= QUIET:
        last -= 1
    return first, last


def rms_of(samples):
    return math.sqrt(sum(v * v for v in samples) / max(1, len(samples)))


def level(samples, limit=None):
    """Gain to the target RMS; peaks above the limit (PEAK_LIMIT) are rounded off softly. With a
    lower limit, the gain makes up for what the rounding takes off the RMS."""
    lowered = limit is not None
    limit = PEAK_LIMIT if limit is None else limit
    target = 10 ** (TARGET_RMS_DB / 20)
    gain = target / max(rms_of(samples), 1e-9)
    knee = limit * 0.8
    for _ in range(4 if lowered else 1):
        out = []
        for v in samples:
            x = v * gain
            a = abs(x)
            if a > knee:  # soft knee: approaches the limit, never passes it
                a = knee + (limit - knee) * math.tanh((a - knee) / (limit - knee))
                x = math.copysign(a, x)
            out.append(x)
        gain *= target / max(rms_of(out), 1e-9)
    return out


def encode(wav, out):
    """Mono Ogg Opus, the same bytes on every run."""
    run(["opusenc", "--quiet", "--speech", "--bitrate", str(BITRATE), "--padding", "0", "--serial", "1",
         wav, out])


def make_clip(samples, out_opus, tmp):
    """Cuts `samples` to their speech, fades, levels and encodes; returns the length in seconds."""
    first, last = speech_span(samples)
    speech = samples[first:last]
    fin, fout = int(FADE_IN * SR), int(FADE_OUT * SR)
    for i in range(min(fin, len(speech))):
        speech[i] *= i / fin
    for i in range(min(fout, len(speech))):
        speech[len(speech) - 1 - i] *= i / fout
    final, decoded = os.path.join(tmp, "final.wav"), os.path.join(tmp, "decoded.wav")
    limit = PEAK_LIMIT
    for _ in range(6):
        write_wav(final, level(speech, limit))
        encode(final, out_opus)
        run(["opusdec", "--quiet", "--rate", str(SR), out_opus, decoded])
        peak = max((abs(v) for v in read_wav(decoded)[1]), default=0.0)
        if peak <= DECODED_PEAK_LIMIT:
            break
        limit *= DECODED_PEAK_LIMIT / peak * 0.97
    return len(speech) / SR


def main(argv):
    out = argv[1] if len(argv) > 1 else "assets"
    voice_dir = os.path.join(out, "voice")
    os.makedirs(voice_dir, exist_ok=True)
    for old in os.listdir(voice_dir):  # clips no longer made go too
        if old.endswith((".mp3", ".opus")):
            os.remove(os.path.join(voice_dir, old))
    # The voice's and the synthesiser's licences travel with the clips.
    for package, name in (("festvox-us-slt-hts", "LICENSE-voice.txt"), ("festival", "LICENSE-festival.txt")):
        shutil.copyfile(f"/usr/share/doc/{package}/copyright", os.path.join(voice_dir, name))
    lines = ["# clip seconds text (made by tools/assets/gen_voice.py)"]
    with tempfile.TemporaryDirectory() as tmp:
        jobs = [(n, t, None) for n, t in PHRASES.items()]
        jobs += [(clip, carrier, (first, count)) for clip, carrier, first, count in NUMBER_PIECES]
        jobs += [(clip, carrier, (first, count)) for clip, carrier, first, count in currency_pieces()]
        said = synthesise([t for _, t, _ in jobs], tmp)
        for (name, text, cut), (wav, words) in zip(jobs, said):
            res = os.path.join(tmp, "rate.wav")
            run(["sox", "-D", wav, "-r", str(SR), "-c", "1", "-b", "16", res, "highpass", "70"])
            _, samples = read_wav(res)
            if cut:
                first, count = cut
                start, end = words[first][0], words[first + count - 1][1]
                # A currency's name ends its sentence: cut to the sentence's end, so a last
                # "-s" after a stop ("francs") is kept whole (the cut to the speech trims the rest).
                if name.startswith("cur_") and first + count == len(words):
                    end = len(samples) / SR
                samples = samples[int(start * SR):int(end * SR)]
                text = " ".join(text.rstrip(".").split()[first:first + count])
            seconds = make_clip(samples, os.path.join(voice_dir, name + ".opus"), tmp)
            lines.append(f"{name} {seconds:.3f} {text}")
    with open(os.path.join(voice_dir, "clips.txt"), "w") as fh:
        fh.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
