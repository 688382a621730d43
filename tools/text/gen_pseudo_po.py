#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Makes the pseudo-language en-XA from po/tavrin.pot: every text accented and 40 % longer,
in brackets, so a text that would not fit a longer language shows on its English screen.
Placeholders (%s, %d), line breaks and the digits stay as they are.

Usage: gen_pseudo_po.py po/tavrin.pot > po/en-XA.po
"""
import re
import sys

ACCENTS = dict(zip("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ",
                   "åƀçđéƒĝĥîĵķļɱñöþǫŕšţûṽŵẋýžÅƁÇĐÉƑĜĤÎĴĶĻṀÑÖÞǪŔŠŢÛṼŴẊÝŽ"))
FILLER = "ŏñé ţŵö ţĥŕéé ƒöûŕ ƒîṽé šîẋ šéṽéñ éîĝĥţ ñîñé ţéñ"


def pseudo(text):
    parts = re.split(r"(%[sd]|\\n)", text)
    out = "".join(p if re.fullmatch(r"%[sd]|\\n", p) else "".join(ACCENTS.get(c, c) for c in p) for p in parts)
    letters = len(re.sub(r"%[sd]|\\n", "", text))
    extra = max(1, round(letters * 0.4))
    pad = FILLER[:extra].rstrip()
    # the padding goes on the longest line, so lines stay lines
    lines = out.split("\\n")
    longest = max(range(len(lines)), key=lambda i: len(lines[i]))
    lines[longest] = lines[longest] + (" " + pad if pad else "")
    return "[" + "\\n".join(lines) + "]"


def main():
    src = open(sys.argv[1], encoding="utf-8").read()
    header, _, body = src.partition('\nmsgid ""\nmsgstr ""\n')
    print('msgid ""\nmsgstr ""\n"Project-Id-Version: tavrin\\n"\n"Language: en-XA\\n"\n'
          '"MIME-Version: 1.0\\n"\n"Content-Type: text/plain; charset=UTF-8\\n"\n'
          '"Content-Transfer-Encoding: 8bit\\n"\n"Plural-Forms: nplurals=2; plural=(n != 1);\\n"\n')
    entries = re.split(r"\n\n", body.split("\n\n", 1)[1] if "\n\n" in body else "")
    for entry in entries:
        if "msgid" not in entry:
            continue
        lines = entry.strip("\n").split("\n")
        keep = [ln for ln in lines if not ln.startswith("msgstr")]
        ctx = [ln for ln in keep if ln.startswith("msgctxt")]
        msgid = re.search(r'^msgid "(.*)"$', entry, re.M).group(1)
        plural = re.search(r'^msgid_plural "(.*)"$', entry, re.M)
        print("\n".join(ln for ln in keep if ln.startswith("#") or ln.startswith("msgctxt") or ln.startswith("msgid")))
        if plural:
            print('msgstr[0] "%s"' % pseudo(msgid))
            print('msgstr[1] "%s"' % pseudo(plural.group(1)))
        else:
            print('msgstr "%s"' % pseudo(msgid))
        print()
        del ctx


main()
