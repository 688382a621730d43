#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Checks the voice's number words against ICU's spell-out rules (python3-icu, RBNF
%spellout-numbering) for a table of numbers in every language.

Usage: spell_icu.py SPELL_PRINT [ASSETS]     (SPELL_PRINT: the tests/spell/spell_print program)
With ASSETS, every piece must also have its clip in ASSETS/lang/LL/voice/clips_lang.txt.
The pieces joined must give ICU's words once spaces, hyphens and soft hyphens are taken out
(French "vingt-et-un" = "vingt" "et" "un"; German "ein\\u00adund\\u00adzwanzig"; Chinese by character).
"""
import re
import subprocess
import sys

import icu

LANGS = {"es": "es", "fr": "fr", "de": "de", "pt-BR": "pt_BR", "ru": "ru", "hi": "hi", "zh-Hans": "zh", "ar": "ar"}
NUMBERS = (list(range(0, 131)) + list(range(131, 1000, 7)) + [200, 300, 400, 500, 600, 700, 800, 900, 999] +
           [1000, 1001, 1010, 1100, 1500, 1991, 2000, 2001, 2020, 2100, 2500, 3000, 4500, 9999, 10000, 10001,
            11000, 12345, 20000, 21000, 80000, 99000, 100000, 100010, 100100, 101000, 110000, 200000, 250000,
            999999, 1000000, 2000000, 3000000, 2500000, 21000000, 123456789, -5, -2500])


def strip(s):
    return re.sub("[ \\-\u00ad]", "", s)


def main():
    failures = 0
    for tag, locale in LANGS.items():
        rbnf = icu.RuleBasedNumberFormat(icu.URBNFRuleSetTag.SPELLOUT, icu.Locale(locale))
        out = subprocess.run([sys.argv[1], tag] + [str(n) for n in NUMBERS], capture_output=True, text=True,
                             check=True).stdout
        ours = dict(line.split("\t", 1) for line in out.splitlines())
        if len(sys.argv) > 2:
            with open("%s/lang/%s/voice/clips_lang.txt" % (sys.argv[2], tag), encoding="utf-8") as fh:
                clips = {line.split(" ", 1)[0] for line in fh if not line.startswith("#")}
            for n, words in ours.items():
                for piece in words.split():
                    if "n_" + piece.encode("utf-8").hex() not in clips:
                        failures += 1
                        print("%s %s: no clip says '%s'" % (tag, n, piece))
        for n in NUMBERS:
            want = rbnf.format(n)
            got = ours.get(str(n), "")
            if strip(got) != strip(want):
                failures += 1
                if failures <= 40:
                    print("%s %d: ICU says %r, the voice %r" % (tag, n, want, got))
    if failures:
        print("%d numbers spelled unlike ICU" % failures)
        return 1
    print("spell_icu: %d numbers in %d languages as ICU spells them" % (len(NUMBERS), len(LANGS)))
    return 0


sys.exit(main())
