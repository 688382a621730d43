#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Checks that every word drawn in a picture of another language fits its space: each line of
assets/lang/fit-*.txt (language, picture, font size, space, word) is drawn again alone by
rsvg-convert, in the language's font at that size, and the width of its ink is measured
against the space. A word shrunk below 12 px and below 60 % of its English size is reported
too small to read.

Usage: check_fit.py [ASSETS_DIR]
"""
import glob
import io
import os
import subprocess
import sys
from xml.sax.saxutils import escape

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lang_words as L  # noqa: E402

SLACK = 2  # px: antialiasing at the ends of the ink


def ink_width(family, size, word):
    w, h = int(size * max(4, len(word)) * 1.5) + 40, int(size * 2) + 20
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}">'
           f'<text x="20" y="{size * 1.3:.1f}" font-family="{family}" font-weight="bold" '
           f'font-size="{size}" fill="#000">{escape(word)}</text></svg>')
    png = subprocess.run(["rsvg-convert", "-f", "png"], input=svg.encode("utf-8"), stdout=subprocess.PIPE,
                         check=True).stdout
    box = Image.open(io.BytesIO(png)).getchannel("A").getbbox()
    return 0 if box is None else box[2] - box[0]


def main():
    base = sys.argv[1] if len(sys.argv) > 1 else os.path.join(L.ROOT, "assets")
    files = sorted(glob.glob(os.path.join(base, "lang", "fit-*.txt")))
    if not files:
        print("check_fit: no assets/lang/fit-*.txt")
        return 1
    bad = checked = 0
    for path in files:
        with open(path, encoding="utf-8") as fh:
            for line in fh:
                if line.startswith("#") or not line.strip():
                    continue
                tag, picture, start, size, space, word = line.rstrip("\n").split("\t")
                start, size, space = float(start), float(size), float(space)
                L.use("en")
                L._current = tag  # the family only: no catalogue needed
                width = ink_width(L.family(), size, word)
                checked += 1
                if width > space + SLACK:
                    bad += 1
                    print("%s %s: '%s' is %d px wide at %g px, its space %g px" % (tag, picture, word, width, size, space))
                if size < 12 and size < 0.6 * start:
                    bad += 1
                    print("%s %s: '%s' shrank from %g to %g px, too small to read" % (tag, picture, word, start, size))
    L.use("en")
    if bad:
        print("check_fit: %d of %d words do not fit" % (bad, checked))
        return 1
    print("check_fit: %d words in %d languages fit their space" % (checked, len(L.LANGS)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
