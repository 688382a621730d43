#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Makes assets/fonts/fallback/: small subsets of Debian's Noto fonts for names in scripts the
game font lacks (Greek, Cyrillic, Arabic, Hebrew, Devanagari, Chinese/Japanese, emoji). The
headless game draws with these and nothing else, so its screenshots are the same on every
machine. Subsets are made with fonttools' pyftsubset; the OFL text goes beside them.

Usage: gen_fallback_fonts.py ASSETS_DIR
"""
import bz2
import os
import subprocess
import sys

out_dir = os.path.join(sys.argv[1], "fonts", "fallback")
noto = "/usr/share/fonts/truetype/noto"
cjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"
unihan = "/usr/share/unicode/Unihan_OtherMappings.txt.bz2"

PUNCT = "U+0020-007E,U+00A0-00FF,U+2000-206F,U+20A0-20CF,U+25CC"


def legacy_set(codec, rows):
    """The characters of rows `rows` (0xA1-based lead bytes) of a two-byte EUC character set."""
    cps = set()
    for b1 in rows:
        for b2 in range(0xA1, 0xFF):
            try:
                cps.add(ord(bytes([b1, b2]).decode(codec)))
            except (UnicodeDecodeError, TypeError):
                pass
    return cps


def common_cjk():
    """The most used characters of names in Chinese, Japanese and Korean: GB 2312 level 1 (3755
    hanzi, from Unihan), JIS X 0208 level 1 (2965 kanji) and the 2350 Hangul syllables of
    KS X 1001."""
    cps = set()
    with bz2.open(unihan, "rt", encoding="utf-8") as f:
        for line in f:
            parts = line.split("\t")
            if len(parts) == 3 and parts[1] == "kGB0" and 16 <= int(parts[2][:2]) <= 55:
                cps.add(int(parts[0][2:], 16))
    cps |= legacy_set("euc-jp", range(0xB0, 0xD0))
    cps |= legacy_set("euc-kr", range(0xB0, 0xC9))
    return ",".join("U+%X" % c for c in sorted(cps))


# file, source, font number in a collection, code points; in the order the game tries them.
fonts = [
    ("NotoSans-Bold.ttf", noto + "/NotoSans-Bold.ttf", 0,
     PUNCT + ",U+0100-024F,U+0250-02FF,U+0300-036F,U+0370-03FF,U+0400-052F,U+1E00-1EFF,U+1F00-1FFF"),
    ("NotoSansArabic-Bold.ttf", noto + "/NotoSansArabic-Bold.ttf", 0,
     PUNCT + ",U+0600-06FF,U+0750-077F,U+08A0-08FF,U+FB50-FDFF,U+FE70-FEFF"),
    ("NotoSansHebrew-Bold.ttf", noto + "/NotoSansHebrew-Bold.ttf", 0, PUNCT + ",U+0590-05FF,U+FB1D-FB4F"),
    ("NotoSansDevanagari-Bold.ttf", noto + "/NotoSansDevanagari-Bold.ttf", 0,
     PUNCT + ",U+0900-097F,U+A8E0-A8FF,U+1CD0-1CFF"),
    ("NotoSansCJKsc-Bold.otf", cjk, 2,
     "U+3000-303F,U+3040-30FF,U+3130-318F,U+FF00-FFEF," + common_cjk()),
    ("NotoColorEmoji.ttf", noto + "/NotoColorEmoji.ttf", 0,
     # faces, hearts, stars, people and families, animals, fruit and sweets, toys
     "U+200D,U+FE0F,U+2764,U+2B50,U+1F31F,U+1F308,U+1F338-1F33C,U+1F345-1F37F,U+1F380-1F393,"
     "U+1F400-1F43F,U+1F466-1F469,U+1F46A,U+1F47B,U+1F47D,U+1F48B-1F49F,U+1F600-1F64F,U+1F90D,"
     "U+1F917,U+1F970-1F97A,U+1F984,U+1F98A-1F98B,U+1F9C1,U+1F9D1"),
]

os.makedirs(out_dir, exist_ok=True)
for name, src, number, unicodes in fonts:
    dst = os.path.join(out_dir, name)
    cmd = ["/usr/bin/python3", "-m", "fontTools.subset", src, "--output-file=" + dst, "--unicodes=" + unicodes, "--font-number=%d" % number,
           "--layout-features=*", "--no-hinting", "--desubroutinize", "--name-IDs=*", "--notdef-outline"]
    subprocess.run(cmd, check=True)
    print("%s: %d bytes" % (name, os.path.getsize(dst)))

with open(os.path.join(out_dir, "order.txt"), "w", encoding="utf-8") as f:
    f.write("# Fonts for what the game font lacks, tried in this order (one file a line).\n")
    for name, _, _, _ in fonts:
        f.write(name + "\n")

# The fonts' licence texts (SIL Open Font License 1.1), as Debian ships them.
licences = {
    "NotoCore-LICENSE.txt": "/usr/share/doc/fonts-noto-core/copyright",
    "NotoCJK-LICENSE.txt": "/usr/share/doc/fonts-noto-cjk/copyright",
    "NotoColorEmoji-LICENSE.txt": "/usr/share/doc/fonts-noto-color-emoji/copyright",
}
for name, src in licences.items():
    with open(src, encoding="utf-8") as f:
        text = f.read()
    with open(os.path.join(out_dir, name), "w", encoding="utf-8") as f:
        f.write(text)
