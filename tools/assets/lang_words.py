#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Words in pictures, per language: the generators mark their words with _() (xgettext takes
them into po/tavrin.pot), take the translation from po/LL.po, and draw each picture that
carries words once more into assets/lang/LL/ with the same file name and pixel size.

Words are measured with the font that draws them (PIL with libraqm, so joined and combining
scripts measure as drawn) and shrunk to fit their space; every word drawn is written to
assets/lang/fit-GENERATOR.txt with its size and space, which tools/assets/check_fit.py measures again.
"""
import gettext
import os
import subprocess
import tempfile

from PIL import ImageFont

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# Languages that get pictures of their own (English is the base folder).
LANGS = ["es", "fr", "de", "pt-BR", "ru", "hi", "zh-Hans", "ar", "en-XA"]

NOTO = "/usr/share/fonts/truetype/noto/"
# Per language: the SVG font family and the file PIL measures with. Rounded where one exists
# (Quicksand for Latin, Comfortaa for Cyrillic); Noto for the other scripts.
FONTS = {
    "en": ("Quicksand", "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf"),
    "ru": ("Comfortaa", "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf"),
    "hi": ("Noto Sans Devanagari", NOTO + "NotoSansDevanagari-Bold.ttf"),
    "zh-Hans": ("Noto Sans CJK SC", "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"),
    "ar": ("Noto Sans Arabic", NOTO + "NotoSansArabic-Bold.ttf"),
    "en-XA": ("Noto Sans", NOTO + "NotoSans-Bold.ttf"),  # every accented letter of the pseudo-language
}

_current = "en"
_trans = gettext.NullTranslations()
_fit_log = []


def current():
    return _current


def use(tag):
    """Words from now on in `tag` ("en": the source words)."""
    global _current, _trans
    _current = tag
    _given.clear()
    if tag == "en":
        _trans = gettext.NullTranslations()
        return
    po = os.path.join(ROOT, "po", tag + ".po")
    with tempfile.TemporaryDirectory() as tmp:
        mo = os.path.join(tmp, "t.mo")
        subprocess.run(["msgfmt", "-o", mo, po], check=True)
        with open(mo, "rb") as fh:
            _trans = gettext.GNUTranslations(fh)


_given = set()  # every word the catalogue gave for the current language

# Names drawn as they are in every language.
BRAND = {"Tavrin", "TAVRIN"}


def _(text):
    word = _trans.gettext(text)
    _given.add(word)
    return word


def pgettext(context, text):
    word = _trans.pgettext(context, text)
    _given.add(word)
    return word


def allow(text):
    """Lets the current language's pictures draw `text` as it is (a money's sign: "R$", "CHF")."""
    _given.add(text)


def check_drawn(text):
    """Fails when a picture of another language would show an English word: one with Latin
    letters the catalogue did not give (and not the game's name)."""
    if _current == "en" or text in _given or text in BRAND:
        return
    if any("a" <= c.lower() <= "z" for c in text):
        raise RuntimeError(f"{_current}: a picture draws {text!r}, a word not from the catalogue "
                           "(mark it with _() and translate it)")


def rtl():
    return _current == "ar"


def family():
    return FONTS.get(_current, FONTS["en"])[0]


def font_file():
    return FONTS.get(_current, FONTS["en"])[1]


_fonts = {}


def _font(size):
    key = (font_file(), int(round(size)))
    if key not in _fonts:
        index = 2 if key[0].endswith(".ttc") else 0  # the CJK collection's Simplified Chinese face
        _fonts[key] = ImageFont.truetype(key[0], key[1], index=index, layout_engine=ImageFont.Layout.RAQM)
    return _fonts[key]


def width(text, size):
    """Advance width of `text` at `size` in the current language's font, shaped."""
    return _font(size).getlength(text, direction="rtl" if rtl() else None)


def fit(text, max_w, size, picture="", lines=1):
    """Largest size <= `size` at which `text` is at most `max_w` wide; logged for the check."""
    size = int(size) if float(size).is_integer() else size
    start = size
    while size > 8 and width(text, size) > max_w:
        size -= 1
    _fit_log.append((_current, picture, start, size, max_w, text))
    return size


def forget_last():
    """Takes the last fitted word out of the log (the picture draws it no more)."""
    if _fit_log:
        _fit_log.pop()


def out_dir(base):
    """Where the current language's pictures go: `base` for English, base/lang/LL otherwise."""
    if _current == "en":
        return base
    d = os.path.join(base, "lang", _current)
    os.makedirs(d, exist_ok=True)
    return d


def write_fit_log(base, name):
    """Writes this generator's words (not English) to base/lang/fit-NAME.txt."""
    path = os.path.join(base, "lang", "fit-%s.txt" % name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    lines = sorted({"%s\t%s\t%s\t%s\t%s\t%s" % (tag, pic, start, size, max_w, text.replace("\t", " "))
                    for tag, pic, start, size, max_w, text in _fit_log if tag != "en"})
    with open(path, "w", encoding="utf-8") as fh:
        fh.write("# language\tpicture\tEnglish font size\tfont size\tspace (px)\tword\n")
        fh.write("\n".join(lines) + "\n")
    _fit_log.clear()
