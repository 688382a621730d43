#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Makes the pseudo-language en-XA from po/tavrin.pot: every text accented and 40 % longer,
in brackets, so a text that would not fit a longer language shows on its English screen.
Placeholders (%s, %d) and line breaks stay as they are.

Usage: gen_pseudo_po.py po/tavrin.pot > po/en-XA.po
"""
import re
import sys

ACCENTS = dict(zip("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ",
                   "åƀçđéƒĝĥîĵķļɱñöþǫŕšţûṽŵẋýžÅƁÇĐÉƑĜĤÎĴĶĻṀÑÖÞǪŔŠŢÛṼŴẊÝŽ"))
FILLER = "ŏñé ţŵö ţĥŕéé ƒöûŕ ƒîṽé šîẋ šéṽéñ éîĝĥţ ñîñé ţéñ éļéṽéñ ţŵéļṽé ţĥîŕţééñ"
KEEP = r"%[sd]|\\n|\\\"|\\\\"


def pseudo(text):
    """`text` as written in a PO string (escapes kept), accented and padded."""
    parts = re.split("(" + KEEP + ")", text)
    letters = sum(len(p) for p in parts if not re.fullmatch(KEEP, p))
    out = "".join(p if re.fullmatch(KEEP, p) else "".join(ACCENTS.get(c, c) for c in p) for p in parts)
    pad = FILLER[:max(1, round(letters * 0.4))].rstrip()
    lines = out.split("\\n")
    longest = max(range(len(lines)), key=lambda i: len(lines[i]))
    lines[longest] += " " + pad
    return "[" + "\\n".join(lines) + "]"


def main():
    pot = open(sys.argv[1], encoding="utf-8").read()
    print('# Pseudo-language: the English texts accented and 40 % longer (tools/text/gen_pseudo_po.py).')
    print('msgid ""\nmsgstr ""\n"Project-Id-Version: tavrin\\n"\n"PO-Revision-Date: 2026-01-01 00:00+0000\\n"\n'
          '"Last-Translator: tools/text/gen_pseudo_po.py\\n"\n"Language-Team: none\\n"\n"Language: en_XA\\n"\n'
          '"MIME-Version: 1.0\\n"\n"Content-Type: text/plain; charset=UTF-8\\n"\n'
          '"Content-Transfer-Encoding: 8bit\\n"\n"Plural-Forms: nplurals=2; plural=(n != 1);\\n"\n')
    for entry in pot.split("\n\n")[1:]:
        entry = entry.strip("\n")
        if "msgid" not in entry:
            continue
        m = re.search(r'^msgid (".*"(?:\n".*")*)', entry, re.M)
        msgid = "".join(re.findall(r'"(.*)"', m.group(1)))
        print("\n".join(ln for ln in entry.split("\n") if not ln.startswith("msgstr")))
        plural = re.search(r'^msgid_plural "(.*)"$', entry, re.M)
        if plural:
            print('msgstr[0] "%s"\nmsgstr[1] "%s"\n' % (pseudo(msgid), pseudo(plural.group(1))))
        else:
            print('msgstr "%s"\n' % pseudo(msgid))


main()
