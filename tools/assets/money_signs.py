#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The currencies' signs on the money drawn in pictures, and their money layers.

A picture with a "$" on its coins, notes or screens is drawn once with "$" (the base picture and
each language's) and once more with every other sign; where the two differ (grown by a few
pixels) the other one is kept as an opaque layer in assets/currency/CODE/money/NAME, which the
game draws over the picture NAME as it loads it. So words vary by language and money by currency
without a picture for every pair of them.
"""
import os

from PIL import Image, ImageChops, ImageFilter, ImageFont

# The sign a child sees on each currency's money (the narrow sign CLDR gives).
CURRENCY_SIGNS = [("USD", "$"), ("EUR", "\u20ac"), ("GBP", "\u00a3"), ("BRL", "R$"), ("RUB", "\u20bd"),
                  ("INR", "\u20b9"), ("CNY", "\u00a5"), ("EGP", "E\u00a3"), ("SAR", "\ufdfc"), ("AED", "AED"),
                  ("MXN", "$"), ("ARS", "$"), ("COP", "$"), ("CAD", "$"), ("CHF", "CHF"), ("MAD", "MAD")]

# Where the sign stands beside an amount in the currency's own country ("100 €", "£100", "R$ 100").
_AFTER = {"EUR", "RUB", "EGP", "SAR", "AED", "MAD"}
_SPACED = {"BRL", "CHF", "AED", "MAD", "EGP", "SAR", "EUR", "RUB"}

_MEASURE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
# Arabic letters come from the font the pictures' text falls back to for them.
_MEASURE_ARABIC = "/usr/share/fonts/truetype/noto/NotoKufiArabic-Bold.ttf"


def _arabic(text):
    return any(0x0600 <= ord(c) <= 0x06FF or 0xFB50 <= ord(c) <= 0xFDFF or 0xFE70 <= ord(c) <= 0xFEFF
               for c in text)


def other_signs():
    """(code, sign) of every currency whose sign is not "$" (those show the base money)."""
    return [(code, sign) for code, sign in CURRENCY_SIGNS if sign != "$"]


def amount(code, sign, digits):
    """`digits` with the currency's sign as its country writes it; "$ 100" for the dollar."""
    if sign == "$":
        return f"$ {digits}"
    gap = " " if code in _SPACED else ""
    return f"{digits}{gap}{sign}" if code in _AFTER else f"{sign}{gap}{digits}"


def sign_size(sign, size, max_w):
    """`size`, smaller for a sign of several letters so it keeps within `max_w`."""
    if sign == "$":
        return size
    path = _MEASURE_ARABIC if _arabic(sign) else _MEASURE
    font = ImageFont.truetype(path, max(1, int(size)))
    while size > 6 and font.getlength(sign) > max_w:
        size -= 1
        font = ImageFont.truetype(path, int(size))
    return size


def money_layer(with_dollar, with_other, grow=3):
    """The pixels of `with_other` where it differs from `with_dollar` (grown by `grow` pixels),
    clear elsewhere; None when they are the same."""
    if with_dollar.size != with_other.size:
        raise RuntimeError("money layer: the two pictures differ in size")
    diff = ImageChops.difference(with_dollar.convert("RGBA"), with_other.convert("RGBA"))
    mask = diff.convert("L").point(lambda v: 255 if v else 0)
    if mask.getbbox() is None:
        return None
    mask = mask.filter(ImageFilter.MaxFilter(2 * grow + 1))
    layer = Image.new("RGBA", with_other.size, (0, 0, 0, 0))
    layer.paste(with_other.convert("RGBA"), (0, 0), mask)
    return layer


def write_money_layers(out_dir, name, draw, save, mirrored=False):
    """For every currency with a sign of its own: draw(sign) -> picture, compared with draw("$");
    the layer goes to out_dir/currency/CODE/money/NAME by save(img, folder, name), or to
    money/rtl/NAME for the picture as drawn for a language read right to left (`mirrored`: its
    money stands elsewhere), which the game takes first in such a language."""
    dollar = draw("$")
    for code, sign in other_signs():
        layer = money_layer(dollar, draw(sign))
        if layer is None:
            raise RuntimeError(f"{name}: no money drawn with the sign of {code}")
        folder = os.path.join(out_dir, "currency", code, "money", *(["rtl"] if mirrored else []))
        os.makedirs(folder, exist_ok=True)
        save(layer, folder, name)
