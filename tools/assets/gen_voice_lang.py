#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The game's voice in its other languages: every phrase clip of tools/assets/gen_voice.py,
said in the language (the words from po/LL.po), into assets/lang/LL/voice/ with its own
clips.txt. Festival speaks where Debian has a voice for the language, espeak-ng elsewhere:

  es, fr, de, pt-BR, zh-Hans, ar  espeak-ng (es, fr, de, pt-br, cmn, ar)
  ru                             Festival, festvox-ru (msu_ru_nsh_clunits)
  hi                             Festival, festvox-hi-nsk (iiit_hin_nsk_diphone)

Clips are mono Ogg Opus at the English clips' rate (gen_voice.BITRATE), cut to their speech and
brought to the English clips' loudness (gen_voice.make_clip), their peaks held at -4 dBFS
(PEAK_LIMIT: espeak-ng's sharper transients come back from a lossy coder over 0 dBFS when held
only at the English -1 dBFS).
Usage: gen_voice_lang.py [ASSETS_DIR] [LL...]
"""
import os
import re
import subprocess
import sys
import tempfile
import unicodedata
from multiprocessing import Pool

import gen_voice
import lang_words as L


def N_(context, text):
    """Marks a spoken text for the catalogue (xgettext: pgettext)."""
    return text


pgettext = N_

# TRANSLATORS: spoken by the game's voice, as written here: say it as a friendly grown-up
# would to a child of 5 to 8; no length limit.
SPOKEN = {
    "current_balance_is": pgettext("spoken", "Current balance is"),
    "please_wait": pgettext("spoken", "Please wait a little while."),
    "enter_pin": pgettext("spoken", "Please enter your PIN number, and press Enter."),
    "wrong_pin": pgettext("spoken", "Please enter the correct PIN code."),
    "choose_option": pgettext("spoken", "Please choose an option."),
    "balance_inquiry": pgettext("spoken", "Balance inquiry."),
    "withdraw_cash": pgettext("spoken", "Withdraw cash."),
    "mini_statement": pgettext("spoken", "Mini statement."),
    "pin_change": pgettext("spoken", "PIN change."),
    "choose_amount": pgettext("spoken", "Please choose an amount."),
    "your_balance_is": pgettext("spoken", "Your current balance is"),
    "take_card": pgettext("spoken", "Please take your card."),
    "take_receipt": pgettext("spoken", "Please take your receipt."),
    "take_cash": pgettext("spoken", "Please take your cash."),
    "another_transaction": pgettext("spoken", "Do you want another transaction? Yes, or no?"),
    "lots_of_money": pgettext("spoken", "You have lots of money! Go shopping?"),
    "you_have": pgettext("spoken", "You have"),
    "my_card": pgettext("spoken", "My card."),
    "atm": pgettext("spoken", "A T M."),
    "shop": pgettext("spoken", "Shop."),
    "your_name": pgettext("spoken", "Your name. Please type your name."),
    "your_pin": pgettext("spoken", "Your PIN. Please choose four numbers."),
    "not_enough_money": pgettext("spoken", "Not enough money! Get cash from the cash machine?"),
    "press_clear": pgettext("spoken", "Press CLEAR, and try again."),
    "type_new_pin": pgettext("spoken", "Type your new PIN."),
    "your_new_pin_is": pgettext("spoken", "Your new PIN is"),
    "ask_grown_up": pgettext("spoken", "Ask a grown-up."),
    "new_balance_is": pgettext("spoken", "Your new balance is"),
    "update_your_pin": pgettext("spoken", "Update your PIN."),
    "press_play": pgettext("spoken", "Press Play."),
    "want_to_quit": pgettext("spoken", "Do you want to quit? Yes, or no?"),
}

# How each language is spoken: ("espeak", voice) or ("festival", the voice's Scheme setup).
VOICES = {
    "es": ("espeak", "es"),
    "fr": ("espeak", "fr"),
    "de": ("espeak", "de"),
    "pt-BR": ("espeak", "pt-br"),
    "ru": ("festival", "(voice_msu_ru_nsh_clunits)"),
    "hi": ("festival", "(begin (voice_hindi_NSK_diphone) (Parameter.set 'Int_Method 'DuffInt))"),
    "zh-Hans": ("espeak", "cmn"),
    "ar": ("espeak", "ar"),
}
PEAK_LIMIT = 10 ** (-4 / 20)
CLDR = "/usr/share/unicode/cldr/common/main/"
CLDR_LOCALE = {"pt-BR": "pt", "zh-Hans": "zh"}
CURRENCIES = ["USD", "EUR", "GBP", "BRL", "RUB", "INR", "CNY", "EGP", "SAR", "AED", "MXN", "ARS", "COP", "CAD",
              "CHF", "MAD"]
ICU_LOCALE = {"es": "es", "fr": "fr", "de": "de", "pt-BR": "pt_BR", "ru": "ru", "hi": "hi", "zh-Hans": "zh",
              "ar": "ar"}


def clip_name(piece):
    """As app/Spell.cpp names a number piece's clip."""
    return "n_" + piece.encode("utf-8").hex()


def pieces(tag, words):
    """The voice's pieces of one ICU spell-out, as app/Spell.cpp makes them."""
    out = []
    for token in re.split("[ \\-\u00ad]+", words):
        if not token:
            continue
        if tag == "zh-Hans":
            out += list(token)
        elif tag == "ar" and token.startswith("\u0648") and token != "\u0648\u0627\u062d\u062f":
            out += ["\u0648", token[1:]]
        else:
            out.append(token)
    return out


def number_pieces(tag):
    """Every piece a number can be said with: those of ICU's spell-out over a range of numbers
    that uses every word (tests/spell_icu.py checks the game says numbers with these)."""
    import icu
    rbnf = icu.RuleBasedNumberFormat(icu.URBNFRuleSetTag.SPELLOUT, icu.Locale(ICU_LOCALE[tag]))
    numbers = list(range(0, 1001)) + [k * 1000 for k in range(1, 1000)] + [k * 1000000 for k in range(1, 30)]
    numbers += [100000000, 1000000000, 10000000, 20000000, -1, 1100, 2100, 1000001, 2500000]
    found = set()
    for n in numbers:
        found.update(pieces(tag, rbnf.format(n)))
    # the forms said before a noun ("un euro", "ein Euro"), the German millions
    found.update({"es": ["un", "veintiún"], "de": ["ein", "eine", "Million", "Millionen"]}.get(tag, []))
    minus = {"es": "menos", "fr": "moins", "de": "minus", "pt-BR": "menos", "ru": "минус", "hi": "ऋण",
             "zh-Hans": "负", "ar": "ناقص"}
    found.add(minus[tag])
    return sorted(found)


def currency_names(tag):
    """(clip, text) for each currency's name in each plural form CLDR gives for `tag`."""
    import xml.etree.ElementTree as ET
    loc = CLDR_LOCALE.get(tag, tag)
    root = ET.parse(CLDR + loc + ".xml").getroot()
    out = []
    for cur in CURRENCIES:
        for el in root.findall("numbers/currencies/currency"):
            if el.get("type") != cur:
                continue
            for name in el.findall("displayName"):
                if name.get("count"):
                    out.append(("cur_%s_%s" % (cur, name.get("count")), name.text))
    return out


def synth(tag, text, raw, tmp):
    kind, voice = VOICES[tag]
    if kind == "espeak":
        subprocess.run(["espeak-ng", "-v", voice, "-s", "150", "-w", raw, text], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    else:
        if tag == "hi":
            # The Hindi voice stops at a nukta (ड़, ज़): it says the letter without it.
            text = unicodedata.normalize("NFD", text).replace("\u093c", "")
        path = os.path.join(tmp, "text.txt")
        with open(path, "w", encoding="utf-8") as fh:
            fh.write(text + "\n")
        subprocess.run(["text2wave", "-eval", voice, "-o", raw, path], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)


def make_clip(job):
    """One clip, cut, faded and levelled as gen_voice.py does the English ones."""
    tag, name, text, out_dir = job
    gen_voice.PEAK_LIMIT = PEAK_LIMIT
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "raw.wav")
        synth(tag, text, raw, tmp)
        res = os.path.join(tmp, "rate.wav")
        gen_voice.run(["sox", "-D", raw, "-r", str(gen_voice.SR), "-c", "1", "-b", "16", res, "highpass", "70"])
        _, samples = gen_voice.read_wav(res)
        seconds = gen_voice.make_clip(samples, os.path.join(out_dir, name + ".opus"), tmp)
    return name, seconds, text


def main(argv):
    out = argv[1] if len(argv) > 1 else "assets"
    tags = argv[2:] or [t for t in L.LANGS if t in VOICES]
    assert set(SPOKEN) == set(gen_voice.PHRASES), "the spoken texts here and in gen_voice.py differ"
    for tag in tags:
        L.use(tag)
        voice_dir = os.path.join(out, "lang", tag, "voice")
        os.makedirs(voice_dir, exist_ok=True)
        for old in os.listdir(voice_dir):
            if old.endswith((".mp3", ".opus")):
                os.remove(os.path.join(voice_dir, old))
        jobs = [(tag, name, L.pgettext("spoken", text), voice_dir) for name, text in SPOKEN.items()]
        jobs += [(tag, clip_name(p), p, voice_dir) for p in number_pieces(tag)]
        jobs += [(tag, name, text, voice_dir) for name, text in currency_names(tag)]
        with Pool(4) as pool:
            results = pool.map(make_clip, jobs)
        lines = ["# clip seconds text (made by tools/assets/gen_voice_lang.py, %s)" % " ".join(VOICES[tag])]
        lines += ["%s %.3f %s" % r for r in results]
        with open(os.path.join(voice_dir, "clips_lang.txt"), "w", encoding="utf-8") as fh:
            fh.write("\n".join(lines) + "\n")
        print("%s: %d clips" % (tag, len(results)))
    L.use("en")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
