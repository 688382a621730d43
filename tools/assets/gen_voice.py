# SPDX-License-Identifier: MIT
"""The game's voice: every spoken clip, synthesised with Festival and the CMU US SLT HTS voice
(text2wave), trimmed, brought to one loudness, encoded with LAME as mono mp3 into voice/, and
listed with its length in voice/clips.txt (the engine plays a phrase clip by clip from it).

Numbers are word clips ("two", "thousand", "five", "hundred", "dollars"), so the game can say
any amount by joining them. Re-running gives the same files.
"""
import array
import math
import os
import shutil
import subprocess
import sys
import tempfile
import wave

SR = 44100
# Loudness of every clip (RMS over the whole file, dBFS), near the effects' own.
TARGET_RMS_DB = -17.0
PEAK_LIMIT = 10 ** (-1.0 / 20)  # -1 dBFS
BITRATE = 48  # kbit/s, mono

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
    "take_card": "Please take your card.",
    "take_receipt": "Please take your receipt.",
    "take_cash": "Please take your cash.",
    "another_transaction": "Do you want another transaction? Yes, or no?",
    "lots_of_money": "You have lots of money! Go shopping?",
    "press_clear": "Press CLEAR, and try again.",
    "type_new_pin": "Type your new PIN.",
    "your_new_pin_is": "Your new PIN is",
    # level select
    "you_have": "You have",
    "my_card": "My card.",
    "cash_machine": "Cash machine.",
    "shop": "Shop.",
    # card set-up
    "your_name": "Your name. Please type your name.",
    "your_pin": "Your PIN. Please choose four numbers.",
    # shop
    "not_enough_money": "Not enough money! Get cash from the cash machine?",
}

ONES = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
        "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen",
        "nineteen"]
TENS = ["twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"]
WORDS = ONES + TENS + ["hundred", "thousand", "million", "billion", "minus", "dollar", "dollars"]

LEAD = 0.03  # s of silence before the speech
TAIL_WORD = 0.06  # after a number word: the next word follows closely
TAIL_PHRASE = 0.2  # after a sentence


def run(cmd, **kw):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)


def read_wav(path):
    with wave.open(path, "rb") as w:
        assert w.getnchannels() == 1 and w.getsampwidth() == 2 and w.getframerate() == SR
        pcm = array.array("h")
        pcm.frombytes(w.readframes(w.getnframes()))
    return [v / 32768.0 for v in pcm]


def write_wav(path, samples):
    pcm = array.array("h", (int(max(-1.0, min(1.0, v)) * 32767) for v in samples))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(pcm.tobytes())


def level(samples):
    """Gain to the target RMS; peaks above the limit are rounded off softly."""
    rms = math.sqrt(sum(v * v for v in samples) / max(1, len(samples)))
    gain = 10 ** (TARGET_RMS_DB / 20) / max(rms, 1e-9)
    out = []
    knee = PEAK_LIMIT * 0.8
    for v in samples:
        x = v * gain
        a = abs(x)
        if a > knee:  # soft knee: approaches the limit, never passes it
            a = knee + (PEAK_LIMIT - knee) * math.tanh((a - knee) / (PEAK_LIMIT - knee))
            x = math.copysign(a, x)
        out.append(x)
    return out


def make_clip(name, text, tail, out_dir, tmp):
    raw = os.path.join(tmp, "raw.wav")
    trimmed = os.path.join(tmp, "trimmed.wav")
    final = os.path.join(tmp, "final.wav")
    mp3 = os.path.join(tmp, "out.mp3")
    decoded = os.path.join(tmp, "decoded.wav")
    with open(os.path.join(tmp, "text.txt"), "w") as fh:
        fh.write(text + "\n")
    run(["text2wave", "-eval", "(voice_cmu_us_slt_arctic_hts)", "-o", raw, os.path.join(tmp, "text.txt")])
    # Silence off both ends, low rumble off, 44.1 kHz mono like the effects.
    run(["sox", "-D", raw, "-r", str(SR), "-c", "1", "-b", "16", trimmed, "highpass", "70",
         "silence", "1", "0.01", "0.3%", "reverse", "silence", "1", "0.01", "0.3%", "reverse"])
    speech = read_wav(trimmed)
    samples = [0.0] * int(LEAD * SR) + speech + [0.0] * int(tail * SR)
    # Short fades so no clip starts or ends with a click.
    fade = int(0.005 * SR)
    for i in range(fade):
        samples[int(LEAD * SR) + i] *= i / fade
    write_wav(final, level(samples))
    run(["lame", "--quiet", "--noreplaygain", "-q", "2", "-m", "m", "-b", str(BITRATE), final, mp3])
    shutil.copyfile(mp3, os.path.join(out_dir, name + ".mp3"))
    run(["sox", mp3, decoded])
    with wave.open(decoded, "rb") as w:
        return w.getnframes() / w.getframerate()


def main(argv):
    out = argv[1] if len(argv) > 1 else "assets"
    voice_dir = os.path.join(out, "voice")
    os.makedirs(voice_dir, exist_ok=True)
    for old in os.listdir(voice_dir):  # clips no longer made go too
        if old.endswith(".mp3"):
            os.remove(os.path.join(voice_dir, old))
    # The voice's and the synthesiser's licences travel with the clips.
    for package, name in (("festvox-us-slt-hts", "LICENSE-voice.txt"), ("festival", "LICENSE-festival.txt")):
        shutil.copyfile(f"/usr/share/doc/{package}/copyright", os.path.join(voice_dir, name))
    lines = ["# clip seconds text (made by tools/assets/gen_voice.py)"]
    with tempfile.TemporaryDirectory() as tmp:
        clips = [(n, t, TAIL_PHRASE) for n, t in PHRASES.items()] + [(w, w, TAIL_WORD) for w in WORDS]
        for name, text, tail in clips:
            seconds = make_clip(name, text, tail, voice_dir, tmp)
            lines.append(f"{name} {seconds:.3f} {text}")
    with open(os.path.join(voice_dir, "clips.txt"), "w") as fh:
        fh.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
