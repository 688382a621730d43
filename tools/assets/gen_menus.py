#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Draws the menu screens, the card set-up level, the shared pictures, every sound,
the fonts and the star-burst particle file.

Usage: /usr/bin/python3 tools/assets/gen_menus.py [OUTPUT_DIR]   (default: assets/)
Set GEN_MENUS_NO_SOUND=1 to skip the (slower) sounds while working on pictures.

Pictures are SVG strings rasterised by rsvg-convert; sounds are synthesised here
(fixed seeds) and encoded with lame. Re-running gives byte-identical files.
"""

import array
import io
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
import wave
from xml.sax.saxutils import escape

from PIL import Image, ImageFont

import lang_words as L
import money_signs
from lang_words import _, pgettext
from tavrin_mark import piggy_coin

OUT = "assets"

# ----------------------------------------------------------------------------------------------
# Palette and shared drawing helpers
# ----------------------------------------------------------------------------------------------
OL = "#3b2a4a"  # outline
SKY, DEEP_SKY, GRASS, SUN = "#6ec6ff", "#3a8dde", "#7ed957", "#ffd23f"
ORANGE, CORAL, PINK, PURPLE = "#ff9f43", "#ff6b6b", "#ff8fc7", "#a66cff"
TEAL, CREAM, WHITE = "#2ec4b6", "#fff4d6", "#ffffff"
MONEY, MONEY_DARK = "#4caf50", "#2e7d32"
SKIN, HAIR, RIBBON = "#ffd9b8", "#8a5230", SUN

QS_BOLD = "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf"
FONT_FILES = {
    "Quicksand-Bold.ttf": ("/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf",
                           "/usr/share/doc/fonts-quicksand/copyright"),
    "CabinSketch-Bold.ttf": ("/usr/share/fonts/truetype/cabinsketch/CabinSketch-Bold.ttf",
                             "/usr/share/doc/fonts-cabinsketch/copyright"),
}

_font_cache = {}


def text_width(s, size):
    key = int(round(size))
    if key not in _font_cache:
        _font_cache[key] = ImageFont.truetype(QS_BOLD, key)
    return _font_cache[key].getlength(s)


def fit(s, max_w, size):
    """Largest font size <= size at which s is at most max_w wide."""
    if L.current() != "en":
        return L.fit(s, max_w, size, _picture)
    while size > 8 and text_width(s, size) > max_w:
        size -= 1
    return size


def f(v):
    return f"{v:.2f}".rstrip("0").rstrip(".")


def txt(x, y, s, size, fill=WHITE, stroke=OL, sw=None, anchor="middle", extra=""):
    """Text whose capital letters are vertically centred on y."""
    L.check_drawn(s)
    base = y + size * 0.355
    if sw is None:
        sw = max(3.0, size * 0.14)
    st = (f'stroke="{stroke}" stroke-width="{f(sw)}" stroke-linejoin="round" paint-order="stroke"'
          if stroke else "")
    return (f'<text x="{f(x)}" y="{f(base)}" font-family="{L.family()}" font-weight="bold" '
            f'font-size="{f(size)}" text-anchor="{anchor}" fill="{fill}" {st} {extra}>'
            f'{escape(s)}</text>')


SHADOW_DEFS = """
<filter id="sh" x="-25%" y="-25%" width="150%" height="160%">
  <feGaussianBlur in="SourceAlpha" stdDeviation="3.5" result="b"/>
  <feOffset in="b" dx="0" dy="4" result="o"/>
  <feComponentTransfer in="o" result="s"><feFuncA type="linear" slope="0.38"/></feComponentTransfer>
  <feMerge><feMergeNode in="s"/><feMergeNode in="SourceGraphic"/></feMerge>
</filter>
<filter id="shbig" x="-25%" y="-25%" width="150%" height="160%">
  <feGaussianBlur in="SourceAlpha" stdDeviation="8" result="b"/>
  <feOffset in="b" dx="0" dy="10" result="o"/>
  <feComponentTransfer in="o" result="s"><feFuncA type="linear" slope="0.3"/></feComponentTransfer>
  <feMerge><feMergeNode in="s"/><feMergeNode in="SourceGraphic"/></feMerge>
</filter>
<filter id="soft" x="-50%" y="-50%" width="200%" height="200%">
  <feGaussianBlur stdDeviation="6"/>
</filter>
"""


def svg_doc(w, h, body, defs=""):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}"><defs>{SHADOW_DEFS}{defs}</defs>{body}</svg>')


def render(w, h, body, defs=""):
    svg = svg_doc(w, h, body, defs)
    res = subprocess.run(["rsvg-convert", "-w", str(w), "-h", str(h), "-f", "png"],
                         input=svg.encode("utf-8"), stdout=subprocess.PIPE, check=True)
    img = Image.open(io.BytesIO(res.stdout)).convert("RGBA")
    if img.size != (w, h):
        raise RuntimeError(f"rendered {img.size}, wanted {(w, h)}")
    return img


def save(img, name, opaque=False):
    if opaque:
        bg = Image.new("RGBA", img.size, (255, 255, 255, 255))
        bg.alpha_composite(img)
        img = bg
    img.save(os.path.join(OUT, name), format="PNG", optimize=True)


_picture = ""  # the picture being drawn, for the fit log


def picture(name, w, h, body, defs="", opaque=False):
    if CAPTURE is not None:
        CAPTURE[name] = (render(w, h, body, defs), opaque)
        return
    save(render(w, h, body, defs), name, opaque)


# The money's sign and currency: "$" in the base pictures and each language's; each other
# currency's in its flying notes and in the money layers over the pictures that show a sign.
SIGN = "$"
CURRENCY = "USD"
CAPTURE = None  # when a dict: picture() keeps what it draws there instead of saving it


def drawn_with(sign, code, step):
    """What step() draws with the money of `code` (sign `sign`): name -> (picture, opaque)."""
    global SIGN, CURRENCY, CAPTURE
    SIGN, CURRENCY, CAPTURE = sign, code, {}
    try:
        step()
        return CAPTURE
    finally:
        SIGN, CURRENCY, CAPTURE = "$", "USD", None


def write_money_layers(step):
    """The money layers of step()'s pictures that show a sign, for every currency with its own."""
    global OUT
    base = OUT
    dollar = drawn_with("$", "USD", step)
    for code, sign in money_signs.other_signs():
        for name, (img, opaque) in drawn_with(sign, code, step).items():
            before, _opaque = dollar[name]
            if opaque:
                img, before = flat(img), flat(before)
            layer = money_signs.money_layer(before, img)
            if layer is None:
                continue  # a picture of the step without money
            OUT = os.path.join(base, "currency", code, "money")
            os.makedirs(OUT, exist_ok=True)
            save(layer, name)
            OUT = base


def flat(img):
    bg = Image.new("RGBA", img.size, (255, 255, 255, 255))
    bg.alpha_composite(img)
    return bg


def star_path(cx, cy, r_out, r_in, points=5, rot=-90.0):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / points)
        pts.append(f"{f(cx + r * math.cos(a))},{f(cy + r * math.sin(a))}")
    return "M" + " L".join(pts) + " Z"


def sparkle(cx, cy, r, fill=WHITE, opacity=1.0):
    """Four-pointed twinkle star."""
    k = r * 0.22
    d = (f"M{f(cx)},{f(cy - r)} Q{f(cx + k)},{f(cy - k)} {f(cx + r)},{f(cy)} "
         f"Q{f(cx + k)},{f(cy + k)} {f(cx)},{f(cy + r)} Q{f(cx - k)},{f(cy + k)} {f(cx - r)},{f(cy)} "
         f"Q{f(cx - k)},{f(cy - k)} {f(cx)},{f(cy - r)} Z")
    return (f'<path d="{d}" fill="{fill}" stroke="{OL}" stroke-width="{f(max(1.5, r * 0.12))}" '
            f'stroke-linejoin="round" opacity="{opacity}"/>')


def pill_face(x, y, w, h, face, edge, r=None, sw=5, band=True):
    """Rounded button body: dark bottom edge, face, light highlight band, outline."""
    if r is None:
        r = h / 2
    e = max(5, h * 0.09)
    out = [f'<rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}" rx="{f(r)}" fill="{edge}"/>',
           f'<rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h - e)}" rx="{f(r)}" fill="{face}"/>']
    if band:
        out.append(f'<rect x="{f(x + r * 0.45 + 4)}" y="{f(y + h * 0.09)}" width="{f(w - r * 0.9 - 8)}" '
                   f'height="{f(h * 0.3)}" rx="{f(h * 0.15)}" fill="#ffffff" opacity="0.38"/>')
    out.append(f'<rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}" rx="{f(r)}" fill="none" '
               f'stroke="{OL}" stroke-width="{sw}" stroke-linejoin="round"/>')
    return "".join(out)


def round_face(cx, cy, r, face, edge, sw=5):
    e = max(5, r * 0.12)
    return (f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}" fill="{edge}"/>'
            f'<ellipse cx="{f(cx)}" cy="{f(cy - e / 2)}" rx="{f(r - 1)}" ry="{f(r - e / 2)}" fill="{face}"/>'
            f'<ellipse cx="{f(cx)}" cy="{f(cy - r * 0.48)}" rx="{f(r * 0.58)}" ry="{f(r * 0.25)}" '
            f'fill="#ffffff" opacity="0.38"/>'
            f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}" fill="none" stroke="{OL}" stroke-width="{sw}"/>')


# ----------------------------------------------------------------------------------------------
# Objects drawn in several pictures
# ----------------------------------------------------------------------------------------------
def coin(cx, cy, r, sw=4):
    return (f'<g><circle cx="{f(cx)}" cy="{f(cy + r * 0.14)}" r="{f(r)}" fill="#e59a12" '
            f'stroke="{OL}" stroke-width="{sw}"/>'
            f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}" fill="{SUN}" stroke="{OL}" stroke-width="{sw}"/>'
            f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r * 0.7)}" fill="none" stroke="#f0a500" '
            f'stroke-width="{f(max(1.5, r * 0.1))}"/>'
            + txt(cx, cy, SIGN, money_signs.sign_size(SIGN, r * 1.05, r * 1.15), fill="#d88300", stroke=None) +
            f'<path d="M{f(cx - r * 0.62)},{f(cy - r * 0.25)} A{f(r * 0.68)},{f(r * 0.68)} 0 0 1 '
            f'{f(cx - r * 0.2)},{f(cy - r * 0.66)}" stroke="#ffffff" stroke-width="{f(max(1.5, r * 0.12))}" '
            f'fill="none" stroke-linecap="round" opacity="0.85"/></g>')


def banknote(x, y, w, h, body=MONEY, dark=MONEY_DARK, light="#bdf0b5", sw=4):
    """A green note with a big sign ("$") and "100"."""
    cx = x + h * 0.55
    cy = y + h / 2
    return (f'<g><rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}" rx="{f(h * 0.14)}" '
            f'fill="{body}" stroke="{OL}" stroke-width="{sw}" stroke-linejoin="round"/>'
            f'<rect x="{f(x + h * 0.1)}" y="{f(y + h * 0.1)}" width="{f(w - h * 0.2)}" height="{f(h * 0.8)}" '
            f'rx="{f(h * 0.08)}" fill="none" stroke="{light}" stroke-width="{f(max(1.5, h * 0.04))}" opacity="0.8"/>'
            f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(h * 0.3)}" fill="{light}" stroke="{dark}" '
            f'stroke-width="{f(max(1.5, h * 0.04))}"/>'
            + txt(cx, cy, SIGN, money_signs.sign_size(SIGN, h * 0.5, h * 0.5), fill=dark, stroke=None)
            + txt(x + w * 0.64, cy, "100", h * 0.36, fill=WHITE, stroke=dark, sw=max(2, h * 0.07))
            + "</g>")


def bank_card(x, y, w, h, uid, sw=5, name_strip=True, detail=True):
    """A bank card. The strip along the bottom (name box) is left plain."""
    r = h * 0.08
    clip = f"cardclip{uid}"
    grad = f"cardgrad{uid}"
    defs = (f'<clipPath id="{clip}"><rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}" rx="{f(r)}"/></clipPath>'
            f'<linearGradient id="{grad}" x1="0" y1="0" x2="1" y2="1">'
            f'<stop offset="0" stop-color="{DEEP_SKY}"/><stop offset="1" stop-color="{PURPLE}"/></linearGradient>')
    s = h / 318.0  # drawn for a 504 x 318 card
    body = [f'<rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}" rx="{f(r)}" fill="url(#{grad})"/>',
            f'<g clip-path="url(#{clip})">']
    # Wave stripes over the upper right part only.
    stripe_bottom = y + h * (0.66 if name_strip else 1.0)
    for i, (col, op) in enumerate([(TEAL, 0.55), (PINK, 0.5), (SUN, 0.45)]):
        x0 = x + w * (0.5 + 0.13 * i)
        body.append(f'<path d="M{f(x0)},{f(y - 5)} L{f(x0 + w * 0.09)},{f(y - 5)} '
                    f'L{f(x0 + w * 0.09 + (stripe_bottom - y) * 0.45)},{f(stripe_bottom)} '
                    f'L{f(x0 + (stripe_bottom - y) * 0.45)},{f(stripe_bottom)} Z" fill="{col}" opacity="{op}"/>')
    body.append(f'<circle cx="{f(x + w * 0.92)}" cy="{f(y + h * 0.05)}" r="{f(h * 0.3)}" fill="#ffffff" opacity="0.12"/>')
    body.append('</g>')
    # Chip.
    cx, cy, cw, ch = x + 44 * s, y + 100 * s, 66 * s, 50 * s
    body.append(f'<rect x="{f(cx)}" y="{f(cy)}" width="{f(cw)}" height="{f(ch)}" rx="{f(9 * s)}" fill="{SUN}" '
                f'stroke="{OL}" stroke-width="{f(sw * 0.7)}"/>')
    body.append(f'<path d="M{f(cx)},{f(cy + ch / 2)} H{f(cx + cw)} M{f(cx + cw * 0.35)},{f(cy)} V{f(cy + ch)} '
                f'M{f(cx + cw * 0.65)},{f(cy)} V{f(cy + ch)}" stroke="#d88300" stroke-width="{f(2.5 * s)}" fill="none"/>')
    # Two twinkles beside the chip.
    wx, wy = cx + cw + 30 * s, cy + ch / 2
    body.append(sparkle(wx, wy - 6 * s, 13 * s) + sparkle(wx + 24 * s, wy + 12 * s, 8 * s, opacity=0.9))
    if detail:
        # TRANSLATORS: the bank's name on the bank card; about 330 pixels at 34.
        bank = _("TAVRIN BANK")
        body.append(txt(x + 40 * s, y + 48 * s, bank, fit(bank, 330 * s, 34 * s), anchor="start", sw=6 * s))
        body.append(txt(x + 44 * s, y + 190 * s, "0000  1234  5678  9010", 27 * s, anchor="start",
                        fill="#ffffff", stroke=OL, sw=4.5 * s))
        body.append(piggy_coin(x + w - 66 * s, y + 50 * s, 28 * s, sw=sw * 0.6))
        if name_strip:
            # TRANSLATORS: small print on the bank card over the name; about 200 pixels at 17.
            holder = _("CARD HOLDER")
            hs = 17 * s if L.current() == "en" else fit(holder, 200 * s, 17 * s)
            # Over the start of the name: its right end where names read right to left.
            hx, ha = (x + w - 64 * s, "end") if L.rtl() else (x + 64 * s, "start")
            body.append(txt(hx, y + 228 * s, holder, hs, anchor=ha,
                            fill="#ffffff", stroke=OL, sw=3.5 * s))
    else:
        body.append(piggy_coin(x + w - 70 * s, y + 56 * s, 36 * s, sw=sw * 0.6))
        body.append(f'<rect x="{f(x + 40 * s)}" y="{f(y + 190 * s)}" width="{f(w * 0.62)}" height="{f(22 * s)}" '
                    f'rx="{f(11 * s)}" fill="#ffffff" opacity="0.75"/>')
        body.append(f'<rect x="{f(x + 40 * s)}" y="{f(y + 240 * s)}" width="{f(w * 0.38)}" height="{f(22 * s)}" '
                    f'rx="{f(11 * s)}" fill="#ffffff" opacity="0.55"/>')
    body.append(f'<rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}" rx="{f(r)}" fill="none" '
                f'stroke="{OL}" stroke-width="{f(sw)}"/>')
    return "".join(body), defs


def atm_machine(x, y, s, sw=5, uid="a"):
    """A cash machine drawn in a 300 x 420 box, placed at (x, y) with scale s."""
    k = sw / s  # keep the outline width constant after scaling
    g = f"atmgrad{uid}"
    defs = (f'<linearGradient id="{g}" x1="0" y1="0" x2="1" y2="0">'
            f'<stop offset="0" stop-color="#4f9ff0"/><stop offset="1" stop-color="{DEEP_SKY}"/></linearGradient>')
    b = [f'<g transform="translate({f(x)},{f(y)}) scale({f(s)})" stroke-linejoin="round">']
    # Sign on top.
    b.append(f'<rect x="50" y="6" width="200" height="62" rx="18" fill="{SUN}" stroke="{OL}" stroke-width="{f(k)}"/>')
    b.append(txt(150, 37, _("ATM"), fit(_("ATM"), 190, 40), fill=OL, stroke=None))
    b.append(sparkle(72, 26, 9))
    b.append(sparkle(230, 48, 7))
    # Body.
    b.append(f'<rect x="22" y="56" width="256" height="340" rx="26" fill="url(#{g})" stroke="{OL}" stroke-width="{f(k)}"/>')
    b.append(f'<rect x="34" y="66" width="232" height="14" rx="7" fill="#ffffff" opacity="0.3"/>')
    # Screen.
    b.append(f'<rect x="48" y="92" width="204" height="116" rx="14" fill="#22355f" stroke="{OL}" stroke-width="{f(k)}"/>')
    b.append(f'<rect x="58" y="100" width="80" height="12" rx="6" fill="#ffffff" opacity="0.18"/>')
    shown = money_signs.amount(CURRENCY, SIGN, "100")
    b.append(txt(150, 138, shown, money_signs.sign_size(shown, 38, 184), fill="#7dff8a", stroke=None))
    b.append(f'<rect x="92" y="172" width="116" height="12" rx="6" fill="{TEAL}"/>')
    # Keypad (3 x 3) and card slot.
    for r in range(3):
        for c in range(3):
            b.append(f'<rect x="{58 + c * 30}" y="{226 + r * 24}" width="24" height="18" rx="5" fill="{CREAM}" '
                     f'stroke="{OL}" stroke-width="{f(k * 0.6)}"/>')
    b.append(f'<rect x="170" y="226" width="84" height="66" rx="10" fill="#2f78c4" stroke="{OL}" stroke-width="{f(k * 0.6)}"/>')
    b.append(f'<rect x="180" y="238" width="64" height="12" rx="6" fill="#1b2a48"/>')
    b.append(f'<rect x="188" y="256" width="48" height="28" rx="5" fill="{PINK}" stroke="{OL}" stroke-width="{f(k * 0.5)}"/>')
    # Cash slot with a note coming out.
    b.append(f'<rect x="62" y="308" width="176" height="22" rx="11" fill="#1b2a48" stroke="{OL}" stroke-width="{f(k * 0.8)}"/>')
    b.append(f'<g transform="rotate(-4 150 338)">{banknote(96, 316, 108, 46, sw=k * 0.8)}</g>')
    b.append(f'<rect x="62" y="308" width="176" height="11" rx="5" fill="#1b2a48"/>')
    # Base.
    b.append(f'<rect x="10" y="382" width="280" height="32" rx="12" fill="#2c5f9e" stroke="{OL}" stroke-width="{f(k)}"/>')
    b.append("</g>")
    return "".join(b), defs


def piggy_bank(cx, cy, s, sw=5):
    """A pink piggy bank facing left, body about 330 x 250 at scale 1."""
    k = sw / s
    dark = "#f06aa8"
    b = [f'<g transform="translate({f(cx)},{f(cy)}) scale({f(s)})" stroke="{OL}" stroke-linejoin="round" '
         f'stroke-width="{f(k)}">']
    for lx, ly in [(-105, 70), (-45, 88), (45, 88), (100, 70)]:
        b.append(f'<rect x="{lx - 22}" y="{ly}" width="44" height="62" rx="16" fill="{dark}"/>')
    b.append(f'<path d="M158,-20 C205,-40 205,25 178,20 C160,16 172,-14 196,-4" fill="none" stroke-width="{f(k * 1.6)}" stroke-linecap="round"/>')
    b.append(f'<path d="M158,-20 C205,-40 205,25 178,20 C160,16 172,-14 196,-4" fill="none" stroke="{dark}" stroke-width="{f(k * 0.6)}" stroke-linecap="round"/>')
    b.append(f'<path d="M52,-100 L92,-165 L112,-88 Z" fill="{dark}"/>')
    b.append(f'<ellipse cx="0" cy="0" rx="168" ry="128" fill="{PINK}"/>')
    b.append(f'<ellipse cx="10" cy="48" rx="110" ry="58" fill="#ffc4e2" stroke="none"/>')
    b.append(f'<ellipse cx="-38" cy="-78" rx="70" ry="22" fill="#ffffff" opacity="0.35" stroke="none"/>')
    b.append(f'<path d="M-40,-110 L-22,-175 L12,-112 Z" fill="{PINK}"/>')
    b.append(f'<path d="M-30,-118 L-22,-152 L-4,-118 Z" fill="#ffc4e2" stroke="none"/>')
    b.append(f'<rect x="10" y="-132" width="78" height="16" rx="8" fill="#7a2d55"/>')
    b.append(f'<ellipse cx="-168" cy="12" rx="40" ry="46" fill="#ff77b5"/>')
    b.append(f'<ellipse cx="-178" cy="0" rx="8" ry="13" fill="#7a2d55" stroke="none"/>')
    b.append(f'<ellipse cx="-155" cy="0" rx="8" ry="13" fill="#7a2d55" stroke="none"/>')
    b.append(f'<ellipse cx="-92" cy="-40" rx="13" ry="18" fill="{OL}" stroke="none"/>')
    b.append(f'<circle cx="-96" cy="-46" r="5" fill="#ffffff" stroke="none"/>')
    b.append(f'<ellipse cx="-98" cy="18" rx="22" ry="13" fill="{CORAL}" opacity="0.45" stroke="none"/>')
    b.append(f'<path d="M-122,52 Q-100,70 -78,54" fill="none" stroke-width="{f(k * 0.9)}" stroke-linecap="round"/>')
    b.append("</g>")
    return "".join(b)


def cloud_shape(w, h, sw=4):
    """Cloud filling a w x h box (puffs along the top, flat-ish bottom)."""
    bx, by, bw, bh = 8, h * 0.42, w - 16, h * 0.5
    puffs = [(0.26, 0.52, 0.24), (0.48, 0.36, 0.3), (0.72, 0.5, 0.22), (0.14, 0.68, 0.15), (0.86, 0.68, 0.14)]
    shapes = [f'<rect x="{f(bx + 10)}" y="{f(by)}" width="{f(bw - 20)}" height="{f(bh - 2)}" rx="{f(bh / 2)}"/>']
    for px, py, pr in puffs:
        shapes.append(f'<circle cx="{f(w * px)}" cy="{f(h * py)}" r="{f(w * pr * 0.5 + h * pr * 0.5)}"/>')
    group = "".join(shapes)
    return (f'<g fill="#c9e6fa" stroke="#9bc9ea" stroke-width="{sw * 2}" transform="translate(0,3)">{group}</g>'
            f'<g fill="#ffffff">{group}</g>'
            f'<ellipse cx="{f(w * 0.42)}" cy="{f(h * 0.3)}" rx="{f(w * 0.12)}" ry="{f(h * 0.07)}" fill="#ffffff"/>')


# ----------------------------------------------------------------------------------------------
# Splash
# ----------------------------------------------------------------------------------------------
def title_text(cx, cy, size, word="Tavrin", uid="t"):
    g = f"titlegrad{uid}"
    defs = (f'<linearGradient id="{g}" x1="0" y1="0" x2="0" y2="1">'
            f'<stop offset="0" stop-color="#fff27a"/><stop offset="0.55" stop-color="{SUN}"/>'
            f'<stop offset="1" stop-color="{ORANGE}"/></linearGradient>')
    body = (txt(cx, cy + size * 0.05, word, size, fill=OL, stroke=OL, sw=size * 0.2)  # drop depth
            + txt(cx, cy, word, size, fill=f"url(#{g})", stroke=OL, sw=size * 0.2)
            + txt(cx, cy, word, size, fill=f"url(#{g})", stroke=WHITE, sw=size * 0.075))
    return body, defs


def ribbon(cx, cy, w, h, label, size, face=CORAL, dark="#d94f4f", sw=5):
    """A banner with folded tails; used for subtitles and page titles."""
    t = h * 0.55
    x0, x1 = cx - w / 2, cx + w / 2
    yt = cy - h / 2
    tails = (f'<path d="M{f(x0 + t * 0.6)},{f(yt + h * 0.25)} L{f(x0 - t)},{f(yt + h * 0.25)} '
             f'L{f(x0 - t * 0.55)},{f(yt + h * 0.75)} L{f(x0 - t)},{f(yt + h * 1.2)} '
             f'L{f(x0 + t * 0.6)},{f(yt + h * 1.2)} Z" fill="{dark}" stroke="{OL}" stroke-width="{sw}" stroke-linejoin="round"/>'
             f'<path d="M{f(x1 - t * 0.6)},{f(yt + h * 0.25)} L{f(x1 + t)},{f(yt + h * 0.25)} '
             f'L{f(x1 + t * 0.55)},{f(yt + h * 0.75)} L{f(x1 + t)},{f(yt + h * 1.2)} '
             f'L{f(x1 - t * 0.6)},{f(yt + h * 1.2)} Z" fill="{dark}" stroke="{OL}" stroke-width="{sw}" stroke-linejoin="round"/>')
    face_r = (f'<rect x="{f(x0)}" y="{f(yt)}" width="{f(w)}" height="{f(h)}" rx="{f(h * 0.22)}" fill="{face}" '
              f'stroke="{OL}" stroke-width="{sw}"/>'
              f'<rect x="{f(x0 + 12)}" y="{f(yt + h * 0.1)}" width="{f(w - 24)}" height="{f(h * 0.22)}" '
              f'rx="{f(h * 0.11)}" fill="#ffffff" opacity="0.35"/>')
    size = fit(label, w - 30, size)
    return tails + face_r + txt(cx, cy, label, size, sw=size * 0.16)


def make_splash():
    W, H = 768, 1024
    rays = []
    for i in range(18):
        a0 = math.radians(i * 20)
        a1 = math.radians(i * 20 + 10)
        R = 1300
        cx, cy = 384, 600
        rays.append(f'<path d="M{cx},{cy} L{f(cx + R * math.cos(a0))},{f(cy + R * math.sin(a0))} '
                    f'L{f(cx + R * math.cos(a1))},{f(cy + R * math.sin(a1))} Z" fill="#ffffff" opacity="0.13"/>')
    title, tdefs = title_text(384, 190, fit("Tavrin", 600, 190), uid="s")
    card, cdefs = bank_card(0, 0, 252, 159, "s", sw=4)
    rng = random.Random(11)
    falling = "".join(coin(x, y, r) for x, y, r in [(420, 400, 34), (300, 455, 24), (520, 470, 22)])
    stack = []
    for sx, n in [(120, 5), (190, 3), (620, 4)]:
        for j in range(n):
            stack.append(f'<ellipse cx="{sx}" cy="{f(935 - j * 20)}" rx="46" ry="15" fill="#e59a12" stroke="{OL}" stroke-width="4"/>'
                         f'<ellipse cx="{sx}" cy="{f(927 - j * 20)}" rx="46" ry="15" fill="{SUN}" stroke="{OL}" stroke-width="4"/>')
    stars = "".join(sparkle(rng.uniform(40, 728), rng.uniform(330, 760), rng.uniform(8, 16), opacity=0.9)
                    for _ in range(12))
    body = (f'<rect width="{W}" height="{H}" fill="url(#splashsky)"/>' + "".join(rays)
            + f'<path d="M0,840 Q200,780 384,820 T768,800 V1024 H0 Z" fill="{GRASS}" stroke="{OL}" stroke-width="5"/>'
            + f'<path d="M0,900 Q260,860 520,905 T768,895 V1024 H0 Z" fill="#5cc43c"/>'
            + stars
            + f'<ellipse cx="384" cy="842" rx="230" ry="30" fill="#000000" opacity="0.15"/>'
            + f'<g filter="url(#shbig)">{piggy_bank(390, 660, 0.95)}</g>'
            + falling
            + "".join(stack)
            + f'<g transform="translate(500,760) rotate(-12)" filter="url(#sh)">{card}</g>'
            + title
            + ribbon(384, 318, 300, 74, _("Kids Bank"), 46))
    defs = (f'<radialGradient id="splashsky" cx="0.5" cy="0.55" r="0.75">'
            f'<stop offset="0" stop-color="#bfeaff"/><stop offset="1" stop-color="{DEEP_SKY}"/></radialGradient>'
            + tdefs + cdefs)
    picture("Default1.png", W, H, body, defs, opaque=True)


# ----------------------------------------------------------------------------------------------
# Main menu
# ----------------------------------------------------------------------------------------------
def house(x, base, w, h, wall, roof, door=None, sw=5):
    """A little town house; base is the svg y of its bottom."""
    top = base - h
    parts = [f'<rect x="{x}" y="{top}" width="{w}" height="{h}" fill="{wall}" stroke="{OL}" stroke-width="{sw}"/>',
             f'<path d="M{x - 10},{top + 4} L{x + w / 2},{top - w * 0.42} L{x + w + 10},{top + 4} Z" '
             f'fill="{roof}" stroke="{OL}" stroke-width="{sw}" stroke-linejoin="round"/>']
    cols = max(1, int((w - 20) // 38))
    rows = max(1, int((h - 60) // 52))
    gx = (w - cols * 26) / (cols + 1)
    for r in range(rows):
        for c in range(cols):
            wx = x + gx + c * (26 + gx)
            wy = top + 22 + r * 52
            parts.append(f'<rect x="{f(wx)}" y="{f(wy)}" width="26" height="30" rx="5" fill="#bfe9ff" '
                         f'stroke="{OL}" stroke-width="3.5"/>')
    if door:
        parts.append(f'<rect x="{f(x + w / 2 - 14)}" y="{base - 42}" width="28" height="42" rx="8" fill="{door}" '
                     f'stroke="{OL}" stroke-width="4"/>')
    return "".join(parts)


def tree(cx, base, r, sw=5):
    return (f'<rect x="{cx - 8}" y="{base - r - 20}" width="16" height="{r + 20}" fill="#a0673e" stroke="{OL}" stroke-width="{sw}"/>'
            f'<circle cx="{cx}" cy="{base - r * 1.9}" r="{r}" fill="{GRASS}" stroke="{OL}" stroke-width="{sw}"/>'
            f'<circle cx="{cx - r * 0.35}" cy="{base - r * 2.2}" r="{r * 0.35}" fill="#a6ec84"/>')


def flower(cx, cy, col, r=7):
    petals = "".join(f'<circle cx="{f(cx + r * math.cos(a))}" cy="{f(cy + r * math.sin(a))}" r="{f(r * 0.7)}" fill="{col}"/>'
                     for a in [i * math.pi * 2 / 5 for i in range(5)])
    return petals + f'<circle cx="{cx}" cy="{cy}" r="{f(r * 0.55)}" fill="{SUN}"/>'


def make_main_bg():
    W, H = 768, 1024
    rng = random.Random(21)
    b = [f'<rect width="{W}" height="{H}" fill="url(#mainsky)"/>',
         f'<circle cx="70" cy="70" r="90" fill="#fff3a6" opacity="0.5"/>',
         f'<circle cx="70" cy="70" r="56" fill="{SUN}" stroke="{OL}" stroke-width="5"/>',
         # far hills
         f'<path d="M0,600 Q130,520 260,580 T520,560 T768,570 V720 H0 Z" fill="#b9eda0" stroke="{OL}" stroke-width="4"/>']
    base = 700
    for x, w, h, wall, roof in [(-10, 120, 210, "#ffc4e2", CORAL), (112, 110, 260, CREAM, ORANGE),
                                (230, 132, 200, "#c9f2ee", TEAL), (372, 118, 280, "#e6d9ff", PURPLE),
                                (500, 126, 220, "#fff0b3", CORAL), (636, 142, 250, "#cfeaff", DEEP_SKY)]:
        b.append(house(x, base, w, h, wall, roof, door=roof))
    for cx, r in [(90, 34), (300, 30), (470, 32), (700, 36)]:
        b.append(tree(cx, base, r))
    # Pavement and kerb.
    b.append(f'<rect x="-5" y="{base}" width="{W + 10}" height="170" fill="#f3e6c9" stroke="{OL}" stroke-width="5"/>')
    for i in range(0, W, 64):
        b.append(f'<path d="M{i},{base} L{i - 30},{base + 170}" stroke="#e2cfa6" stroke-width="4"/>')
    b.append(f'<path d="M-5,{base + 58} H{W + 5} M-5,{base + 118} H{W + 5}" stroke="#e2cfa6" stroke-width="4"/>')
    b.append(f'<rect x="-5" y="{base + 170}" width="{W + 10}" height="{H - base - 170 + 5}" fill="{GRASS}" stroke="{OL}" stroke-width="5"/>')
    for _ in range(26):
        b.append(flower(rng.uniform(10, 758), rng.uniform(base + 195, 1012),
                        rng.choice([PINK, WHITE, CORAL, PURPLE]), r=rng.uniform(5, 8)))
    defs = (f'<linearGradient id="mainsky" x1="0" y1="0" x2="0" y2="1">'
            f'<stop offset="0" stop-color="{SKY}"/><stop offset="0.6" stop-color="#c6ecff"/></linearGradient>')
    picture("mainscreen_bg.png", W, H, "".join(b), defs, opaque=True)


def make_clouds():
    picture("cloud_1.png", 220, 110, cloud_shape(220, 106))
    picture("cloud_2.png", 180, 90, cloud_shape(180, 86))


def make_title():
    W, H = 540, 280
    size = fit("Tavrin", 470, 160)
    title, defs = title_text(270, 105, size, uid="m")
    rib = ribbon(270, 222, 250, 64, _("Kids Bank"), 40)
    base = title + rib + coin(470, 52, 26)
    frames = {
        "mainscreen_title.png": [(70, 40, 12, 0.7), (455, 175, 9, 0.6)],
        "mainscreen_title_1.png": [(92, 52, 22, 1.0), (300, 30, 14, 1.0), (455, 175, 12, 0.9), (40, 190, 10, 0.8)],
        "mainscreen_title_2.png": [(70, 40, 14, 0.8), (206, 150, 20, 1.0), (500, 110, 18, 1.0), (470, 52, 14, 1.0)],
    }
    for name, stars in frames.items():
        extra = "".join(sparkle(x, y, r, opacity=o) for x, y, r, o in stars)
        if name == "mainscreen_title_1.png":
            extra = (f'<g clip-path="url(#shine)"><rect x="120" y="0" width="34" height="200" fill="#ffffff" '
                     f'opacity="0.75" transform="rotate(20 137 100)"/></g>') + extra
        if name == "mainscreen_title_2.png":
            extra = (f'<g clip-path="url(#shine)"><rect x="330" y="0" width="34" height="200" fill="#ffffff" '
                     f'opacity="0.75" transform="rotate(20 347 100)"/></g>') + extra
        clip = (f'<clipPath id="shine"><text x="270" y="{f(105 + size * 0.355)}" font-family="Quicksand" '
                f'font-weight="bold" font-size="{size}" text-anchor="middle">Tavrin</text></clipPath>')
        picture(name, W, H, f'<g filter="url(#sh)">{base}</g>{extra}', defs + clip)


def make_main_atm():
    body, defs = atm_machine(0, 0, 1.0)
    picture("main_Screen_atm.png", 300, 420, f'<g filter="url(#sh)">{body}</g>', defs)


def girl(arm_up):
    """The girl (200 x 330): brown pigtails with yellow ribbons, coral dress, white sneakers."""
    sw = 5
    b = ['<g stroke-linejoin="round" stroke-linecap="round">']
    # Legs and sneakers.
    for lx in (82, 118):
        b.append(f'<rect x="{lx - 9}" y="262" width="18" height="44" fill="{SKIN}" stroke="{OL}" stroke-width="{sw}"/>')
    for sx, d in ((78, -1), (122, 1)):
        b.append(f'<path d="M{sx - 20 + (6 if d > 0 else -4)},318 Q{sx - 20 + (6 if d > 0 else -4)},298 {sx},298 '
                 f'Q{sx + 20 + (4 if d > 0 else -6)},298 {sx + 22 + (4 if d > 0 else -6)},318 Z" '
                 f'fill="#ffffff" stroke="{OL}" stroke-width="{sw}"/>')
        b.append(f'<path d="M{sx - 8},306 H{sx + 8}" stroke="{CORAL}" stroke-width="3"/>')
    # Arms (behind dress at the shoulder).
    def arm(x0, y0, x1, y1):
        return (f'<path d="M{x0},{y0} L{x1},{y1}" stroke="{OL}" stroke-width="22" fill="none"/>'
                f'<path d="M{x0},{y0} L{x1},{y1}" stroke="{SKIN}" stroke-width="12" fill="none"/>'
                f'<circle cx="{x1}" cy="{y1}" r="11" fill="{SKIN}" stroke="{OL}" stroke-width="{sw}"/>')
    b.append(arm(66, 180, 40, 246))
    if arm_up:
        b.append(arm(134, 178, 176, 118))
    else:
        b.append(arm(134, 180, 166, 238))
    # Dress.
    b.append(f'<path d="M72,166 Q100,156 128,166 L156,272 Q100,286 44,272 Z" fill="{CORAL}" stroke="{OL}" stroke-width="{sw}"/>')
    b.append(f'<path d="M60,262 Q100,274 140,262" fill="none" stroke="#ffffff" stroke-width="4" opacity="0.8"/>')
    b.append(f'<circle cx="100" cy="212" r="5" fill="#ffffff" stroke="{OL}" stroke-width="2.5"/>')
    b.append(f'<circle cx="100" cy="234" r="5" fill="#ffffff" stroke="{OL}" stroke-width="2.5"/>')
    # Collar.
    b.append(f'<path d="M100,166 L76,162 Q70,186 92,186 Z" fill="#ffffff" stroke="{OL}" stroke-width="4"/>')
    b.append(f'<path d="M100,166 L124,162 Q130,186 108,186 Z" fill="#ffffff" stroke="{OL}" stroke-width="4"/>')
    # Pigtails with ribbons.
    for px, d in ((38, -1), (162, 1)):
        b.append(f'<ellipse cx="{px}" cy="118" rx="22" ry="32" fill="{HAIR}" stroke="{OL}" stroke-width="{sw}" '
                 f'transform="rotate({-18 * d} {px} 118)"/>')
    # Neck, head, hair.
    b.append(f'<rect x="92" y="144" width="16" height="22" fill="{SKIN}" stroke="{OL}" stroke-width="4"/>')
    b.append(f'<circle cx="100" cy="96" r="56" fill="{SKIN}" stroke="{OL}" stroke-width="{sw}"/>')
    b.append(f'<path d="M44,100 Q40,36 100,36 Q160,36 156,100 Q146,70 124,64 Q110,82 76,76 Q60,80 44,100 Z" '
             f'fill="{HAIR}" stroke="{OL}" stroke-width="{sw}"/>')
    b.append(f'<path d="M70,52 Q90,42 112,46" fill="none" stroke="#b57a4e" stroke-width="5"/>')
    # Ribbons where the pigtails meet the head.
    for rx, ry in ((40, 84), (160, 84)):
        b.append(f'<path d="M{rx},{ry} L{rx - 17},{ry - 13} L{rx - 17},{ry + 13} Z" fill="{RIBBON}" stroke="{OL}" stroke-width="4"/>'
                 f'<path d="M{rx},{ry} L{rx + 17},{ry - 13} L{rx + 17},{ry + 13} Z" fill="{RIBBON}" stroke="{OL}" stroke-width="4"/>'
                 f'<circle cx="{rx}" cy="{ry}" r="6" fill="{ORANGE}" stroke="{OL}" stroke-width="3.5"/>')
    # Face.
    for ex in (80, 120):
        b.append(f'<ellipse cx="{ex}" cy="104" rx="9" ry="12" fill="{OL}"/>'
                 f'<circle cx="{ex + 3}" cy="99" r="3.6" fill="#ffffff"/>')
    b.append(f'<ellipse cx="66" cy="124" rx="10" ry="6" fill="{PINK}" opacity="0.85"/>')
    b.append(f'<ellipse cx="134" cy="124" rx="10" ry="6" fill="{PINK}" opacity="0.85"/>')
    b.append(f'<path d="M86,126 Q100,140 114,126" fill="#d94f4f" stroke="{OL}" stroke-width="4"/>')
    b.append("</g>")
    return "".join(b)


def make_girl():
    picture("girl_1.png", 200, 330, f'<g filter="url(#sh)">{girl(True)}</g>')
    picture("girl_2.png", 200, 330, f'<g filter="url(#sh)">{girl(False)}</g>')


def make_flying_notes():
    specs = [(-8, MONEY, MONEY_DARK), (6, "#5cbf60", MONEY_DARK), (-3, "#43a047", "#1b5e20"), (10, "#66bb6a", MONEY_DARK)]
    for i, (angle, body, dark) in enumerate(specs, start=1):
        note = banknote(9, 11, 82, 38, body=body, dark=dark, sw=3.5)
        picture(f"doller_{i}.png", 100, 60, f'<g transform="rotate({angle} 50 30)">{note}</g>')


def make_play_button():
    W, H = 230, 120
    g = ('<linearGradient id="playg" x1="0" y1="0" x2="0" y2="1">'
         f'<stop offset="0" stop-color="#ffc266"/><stop offset="1" stop-color="{ORANGE}"/></linearGradient>')
    size = 54
    # TRANSLATORS: the big button of the main menu, capitals where the script has them; 150 pixels.
    word = _("PLAY")
    if L.current() == "en":
        word_w = text_width(word, size)
    else:
        size = fit(word, 150, size)
        word_w = L.width(word, size)
    tri = 34
    total = tri + 14 + word_w
    x0 = W / 2 - total / 2
    cy = 54
    body = (pill_face(8, 6, W - 16, H - 18, "url(#playg)", "#e07b1f", sw=5)
            + f'<path d="M{f(x0)},{f(cy - 20)} L{f(x0 + tri)},{f(cy)} L{f(x0)},{f(cy + 20)} Z" fill="#ffffff" '
              f'stroke="{OL}" stroke-width="5" stroke-linejoin="round"/>'
            + txt(x0 + tri + 14 + word_w / 2, cy, word, size, sw=8))
    picture("mainscreen_play.png", W, H, f'<g filter="url(#sh)">{body}</g>', g)


def speaker(cx, cy, s, on):
    b = (f'<path d="M{f(cx - 26 * s)},{f(cy - 12 * s)} H{f(cx - 12 * s)} L{f(cx + 6 * s)},{f(cy - 28 * s)} '
         f'V{f(cy + 28 * s)} L{f(cx - 12 * s)},{f(cy + 12 * s)} H{f(cx - 26 * s)} Z" fill="#ffffff" '
         f'stroke="{OL}" stroke-width="5" stroke-linejoin="round"/>')
    if on:
        for r in (14, 26):
            b += (f'<path d="M{f(cx + 10 * s + r * 0.5 * s)},{f(cy - r * 0.87 * s)} A{f(r * s)},{f(r * s)} 0 0 1 '
                  f'{f(cx + 10 * s + r * 0.5 * s)},{f(cy + r * 0.87 * s)}" fill="none" stroke="{OL}" '
                  f'stroke-width="11" stroke-linecap="round"/>'
                  f'<path d="M{f(cx + 10 * s + r * 0.5 * s)},{f(cy - r * 0.87 * s)} A{f(r * s)},{f(r * s)} 0 0 1 '
                  f'{f(cx + 10 * s + r * 0.5 * s)},{f(cy + r * 0.87 * s)}" fill="none" stroke="#ffffff" '
                  f'stroke-width="5" stroke-linecap="round"/>')
    else:
        x0, x1, y0, y1 = cx + 14 * s, cx + 36 * s, cy - 12 * s, cy + 12 * s
        for col, wdt in ((OL, 13), (CORAL, 6)):
            b += (f'<path d="M{f(x0)},{f(y0)} L{f(x1)},{f(y1)} M{f(x1)},{f(y0)} L{f(x0)},{f(y1)}" '
                  f'stroke="{col}" stroke-width="{wdt}" stroke-linecap="round"/>')
    return b


def make_sound_buttons():
    for name, on in (("mainscreen_soundon.png", True), ("mainscreen_soundof.png", False)):
        body = round_face(55, 53, 48, PURPLE, "#7e45d6") + speaker(50, 52, 1.0, on)
        picture(name, 110, 110, f'<g filter="url(#sh)">{body}</g>')


def make_more_apps():
    body = round_face(55, 53, 48, TEAL, "#1f9a8f")
    cols = [SUN, CORAL, PINK, "#ffffff"]
    for i, (dx, dy) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)]):
        x = 55 + dx * 13 - 11
        y = 51 + dy * 13 - 11
        body += f'<rect x="{x}" y="{y}" width="22" height="22" rx="6" fill="{cols[i]}" stroke="{OL}" stroke-width="4"/>'
    picture("mainscreen_moreapp.png", 110, 110, f'<g filter="url(#sh)">{body}</g>')


# ----------------------------------------------------------------------------------------------
# Level select
# ----------------------------------------------------------------------------------------------
def make_level_bg():
    W, H = 768, 1024
    rng = random.Random(31)
    b = [f'<rect width="{W}" height="{H}" fill="url(#lvsky)"/>']
    # Rainbow behind the level buttons.
    for i, col in enumerate([CORAL, ORANGE, SUN, GRASS, SKY, PURPLE]):
        r = 360 - i * 22
        b.append(f'<path d="M{384 - r},640 A{r},{r} 0 0 1 {384 + r},640" fill="none" stroke="{col}" '
                 f'stroke-width="23" opacity="0.55"/>')
    b.append(f'<path d="M0,600 Q190,520 384,590 T768,560 V1024 H0 Z" fill="#a6ec84" stroke="{OL}" stroke-width="5"/>')
    b.append(f'<path d="M0,700 Q240,630 470,690 T768,660 V1024 H0 Z" fill="{GRASS}" stroke="{OL}" stroke-width="5"/>')
    for _ in range(22):
        b.append(flower(rng.uniform(10, 758), rng.uniform(700, 800), rng.choice([PINK, WHITE, CORAL, SUN]), r=rng.uniform(5, 7)))
    # Light path across the bottom, where the PIN reminder is written in dark text.
    b.append(f'<path d="M-5,812 Q384,780 773,812 V1029 H-5 Z" fill="#fbefd2" stroke="{OL}" stroke-width="5"/>')
    for x in range(30, 760, 90):
        b.append(f'<ellipse cx="{x + rng.uniform(-10, 10)}" cy="{f(rng.uniform(990, 1010))}" rx="22" ry="7" fill="#efdcb1"/>')
    defs = (f'<linearGradient id="lvsky" x1="0" y1="0" x2="0" y2="1">'
            f'<stop offset="0" stop-color="{SKY}"/><stop offset="0.62" stop-color="#d4f1ff"/></linearGradient>')
    picture("level_background.png", W, H, "".join(b), defs, opaque=True)


def shopping_cart(cx, cy, s):
    b = [f'<g transform="translate({f(cx)},{f(cy)}) scale({f(s)})" stroke="{OL}" stroke-linejoin="round" stroke-linecap="round">']
    # Goods in the basket.
    b.append(f'<circle cx="-22" cy="-36" r="16" fill="{CORAL}" stroke-width="4"/>')
    b.append(f'<path d="M-22,-52 q4,-8 10,-8" fill="none" stroke-width="3.5"/>')
    b.append(f'<rect x="-4" y="-62" width="26" height="34" rx="4" fill="{SKY}" stroke-width="4"/>')
    b.append(f'<path d="M24,-50 q14,-22 26,-4 q-10,16 -26,4 z" fill="{SUN}" stroke-width="4"/>')
    # Basket.
    b.append(f'<path d="M-50,-34 H56 L44,14 H-38 Z" fill="#ffffff" stroke-width="5"/>')
    b.append(f'<path d="M-30,-34 L-24,14 M-6,-34 V14 M18,-34 L16,14 M40,-34 L34,14 M-46,-14 H52" fill="none" stroke="#9fb4d8" stroke-width="3"/>')
    b.append(f'<path d="M-50,-34 H56 L44,14 H-38 Z" fill="none" stroke-width="5"/>')
    b.append(f'<path d="M-76,-50 H-58 L-38,14 L-44,30 H48" fill="none" stroke-width="6"/>')
    b.append(f'<circle cx="-30" cy="42" r="10" fill="{OL}"/><circle cx="36" cy="42" r="10" fill="{OL}"/>')
    b.append(f'<circle cx="-30" cy="42" r="4" fill="#ffffff" stroke="none"/><circle cx="36" cy="42" r="4" fill="#ffffff" stroke="none"/>')
    b.append("</g>")
    return "".join(b)


def make_level_buttons():
    W, H = 220, 260
    specs = [
        # TRANSLATORS: level button pictures, capitals where the script has them; 176 pixels.
        ("Level_1.png", "1", _("MY CARD"), DEEP_SKY, "#2869b0", "#bfe6ff"),
        ("Level_2.png", "2", _("ATM"), TEAL, "#1d968b", "#c9f5ef"),
        ("Level_3.png", "3", _("SHOP"), ORANGE, "#d9781f", "#ffe3c2"),
    ]
    for name, num, word, face, edge, window in specs:
        defs = ""
        body = pill_face(8, 10, 204, 236, face, edge, r=30, sw=5, band=False)
        body += (f'<rect x="24" y="26" width="172" height="150" rx="20" fill="{window}" stroke="{OL}" stroke-width="4"/>'
                 f'<rect x="36" y="34" width="148" height="16" rx="8" fill="#ffffff" opacity="0.6"/>')
        if num == "1":
            card, defs = bank_card(0, 0, 130, 82, "l1", sw=3.5, name_strip=False, detail=False)
            body += f'<g transform="translate(50,62) rotate(-10 65 41)">{card}</g>'
            body += coin(160, 148, 18, sw=3.5)
        elif num == "2":
            atm, defs = atm_machine(62, 32, 0.33, sw=3.5, uid="l2")
            body += atm
        else:
            body += shopping_cart(112, 108, 1.05)
        size = fit(word, 176, 34)
        body += txt(110, 210, word, size, sw=7)
        # Number badge over the window's top-left corner.
        body += (f'<circle cx="40" cy="40" r="30" fill="{SUN}" stroke="{OL}" stroke-width="5"/>'
                 f'<ellipse cx="40" cy="26" rx="17" ry="8" fill="#ffffff" opacity="0.45"/>'
                 + txt(40, 41, num, 42, fill=OL, stroke=None))
        picture(name, W, H, f'<g filter="url(#sh)">{body}</g>', defs)


def make_home():
    # Shown at 0.6 scale, so lines are drawn thicker.
    body = round_face(75, 72, 64, CORAL, "#d94f4f", sw=8)
    house_path = "M75,34 L116,70 H104 V108 H46 V70 H34 Z"
    body += (f'<path d="{house_path}" fill="#ffffff" stroke="{OL}" stroke-width="8" stroke-linejoin="round"/>'
             f'<rect x="66" y="82" width="18" height="26" rx="4" fill="{SUN}" stroke="{OL}" stroke-width="5"/>')
    picture("Home.png", 150, 150, f'<g filter="url(#sh)">{body}</g>')


def make_balance_panel():
    W, H = 180, 66
    g = ('<linearGradient id="balg" x1="0" y1="0" x2="0" y2="1">'
         f'<stop offset="0" stop-color="#3f9c45"/><stop offset="1" stop-color="{MONEY_DARK}"/></linearGradient>')
    body = (f'<rect x="4" y="4" width="{W - 8}" height="{H - 10}" rx="{(H - 10) / 2}" fill="#1b5e20"/>'
            f'<rect x="4" y="4" width="{W - 8}" height="{H - 15}" rx="{(H - 10) / 2}" fill="url(#balg)"/>'
            f'<rect x="13" y="10" width="{W - 26}" height="{H - 28}" rx="{(H - 28) / 2}" fill="#1e6b25" '
            f'stroke="#7fd484" stroke-width="2" opacity="0.9"/>'
            f'<rect x="4" y="4" width="{W - 8}" height="{H - 10}" rx="{(H - 10) / 2}" fill="none" stroke="{OL}" stroke-width="5"/>')
    for x in (20, W - 20):
        body += f'<circle cx="{x}" cy="{(H - 6) / 2}" r="4" fill="{SUN}" stroke="{OL}" stroke-width="2"/>'
    picture("Doller_penal.png", W, H, body, g)


# ----------------------------------------------------------------------------------------------
# Card set-up level
# ----------------------------------------------------------------------------------------------
def make_play_bg():
    W, H = 768, 1024
    b = [f'<rect width="{W}" height="{H}" fill="url(#pbg)"/>']
    rng = random.Random(41)
    for _ in range(42):
        x, y = rng.uniform(0, W), rng.uniform(0, H)
        r = rng.uniform(14, 34)
        kind = rng.random()
        if kind < 0.5:
            b.append(f'<circle cx="{f(x)}" cy="{f(y)}" r="{f(r)}" fill="#ffffff" opacity="0.35"/>')
        else:
            b.append(f'<path d="{star_path(x, y, r, r * 0.45)}" fill="#ffffff" opacity="0.3"/>')
    # Top band behind the back and next buttons, floor band at the bottom.
    b.append(f'<rect x="-5" y="-5" width="{W + 10}" height="130" fill="{SKY}" opacity="0.35"/>')
    b.append(f'<path d="M-5,125 H{W + 5}" stroke="#ffffff" stroke-width="6" opacity="0.7"/>')
    b.append(f'<rect x="-5" y="880" width="{W + 10}" height="150" fill="#ffd9a8" stroke="{OL}" stroke-width="5"/>')
    for x in range(0, W, 96):
        b.append(f'<rect x="{x + 8}" y="905" width="80" height="24" rx="12" fill="#ffffff" opacity="0.35"/>')
    defs = ('<linearGradient id="pbg" x1="0" y1="0" x2="0" y2="1">'
            f'<stop offset="0" stop-color="#d8f0ff"/><stop offset="1" stop-color="{CREAM}"/></linearGradient>')
    picture("play_bg.png", W, H, "".join(b), defs, opaque=True)


def make_back():
    # The game also shows it turned 180 (next) and 90/270 (shop): the look is symmetric but for the arrow.
    g = ('<radialGradient id="backg" cx="0.5" cy="0.5" r="0.5">'
         f'<stop offset="0" stop-color="#8fd4ff"/><stop offset="1" stop-color="{DEEP_SKY}"/></radialGradient>')
    body = (f'<circle cx="55" cy="55" r="49" fill="url(#backg)" stroke="{OL}" stroke-width="5"/>'
            f'<circle cx="55" cy="55" r="41" fill="none" stroke="#ffffff" stroke-width="3" opacity="0.55"/>'
            f'<path d="M22,55 L54,25 V42 H86 V68 H54 V85 Z" fill="#ffffff" stroke="{OL}" stroke-width="5" '
            f'stroke-linejoin="round"/>')
    picture("back.png", 110, 110, body, g)


def make_page_titles():
    # TRANSLATORS: page titles of the card level on a ribbon; 290 pixels at 50.
    for name, label, face, dark in (("your_name.png", _("Your Name"), CORAL, "#d94f4f"),
                                    ("your_pin.png", _("Your PIN"), PURPLE, "#7e45d6")):
        body = ribbon(210, 44, 320, 70, label, 50, face=face, dark=dark)
        picture(name, 420, 100, f'<g filter="url(#sh)">{body}</g>')


def make_atm_card():
    W, H = 504, 318
    card, defs = bank_card(3, 3, W - 6, H - 6, "c", sw=5)
    picture("ATM_Card.png", W, H, card, defs)


def make_input_box():
    # Dark so that the white placeholder and text read on it.
    W, H = 381, 57
    body = (f'<rect x="2.5" y="2.5" width="{W - 5}" height="{H - 5}" rx="16" fill="#1d2b55" fill-opacity="0.82" '
            f'stroke="#ffffff" stroke-width="3" stroke-opacity="0.9"/>'
            f'<rect x="7" y="7" width="{W - 14}" height="{H - 14}" rx="12" fill="none" stroke="#000000" '
            f'stroke-width="3" stroke-opacity="0.18"/>')
    picture("inputBox.png", W, H, body)


def make_board():
    W, H = 700, 430
    g = ('<linearGradient id="boardg" x1="0" y1="0" x2="0" y2="1">'
         '<stop offset="0" stop-color="#5a6fa8"/><stop offset="1" stop-color="#3e4f84"/></linearGradient>')
    body = (f'<rect x="6" y="6" width="{W - 12}" height="{H - 14}" rx="34" fill="#2d3a66"/>'
            f'<rect x="6" y="6" width="{W - 12}" height="{H - 20}" rx="34" fill="url(#boardg)"/>'
            f'<rect x="22" y="20" width="{W - 44}" height="{H - 48}" rx="24" fill="#33426f" stroke="#7e93cc" stroke-width="3"/>'
            f'<rect x="40" y="13" width="{W - 80}" height="5" rx="2.5" fill="#ffffff" opacity="0.35"/>'
            f'<rect x="6" y="6" width="{W - 12}" height="{H - 14}" rx="34" fill="none" stroke="{OL}" stroke-width="6"/>')
    for x, y in ((22, 20), (W - 22, 20), (22, H - 28), (W - 22, H - 28)):
        body += (f'<circle cx="{x}" cy="{y}" r="7" fill="#c9d3ee" stroke="{OL}" stroke-width="2.5"/>'
                 f'<path d="M{x - 4},{y} H{x + 4}" stroke="{OL}" stroke-width="2"/>')
    picture("bords.png", W, H, body, g)


def make_keys(words_only=False):
    digit_face, digit_edge = CREAM, "#e0c890"
    muted_face, muted_edge = "#c4cfe6", "#8e9bbd"
    specs = {}
    for n in range(1, 10):
        specs[n] = (110, str(n), digit_face, digit_edge, OL, None, 50)
    specs[11] = (110, "0", digit_face, digit_edge, OL, None, 50)
    specs[10] = (110, "*", muted_face, muted_edge, "#5d6a8c", None, 72)
    specs[12] = (110, "#", muted_face, muted_edge, "#5d6a8c", None, 44)
    specs[15] = (150, "", muted_face, muted_edge, None, None, 0)
    # TRANSLATORS: keys of the PIN keypad, capitals where the script has them; 120 pixels.
    specs[13] = (150, pgettext("key", "CANCEL"), CORAL, "#c94040", WHITE, OL, 28)
    specs[14] = (150, _("CLEAR"), SUN, "#d9a80f", OL, None, 30)
    specs[16] = (150, _("ENTER"), MONEY, MONEY_DARK, WHITE, OL, 30)
    for n, (w, label, face, edge, ink, ol, size) in specs.items():
        if words_only and n not in (13, 14, 16):
            continue
        h = 90
        body = pill_face(5, 4, w - 10, h - 10, face, edge, r=18, sw=5)
        if label:
            size = fit(label, w - 30, size)
            y = 40 if label != "*" else 54
            body += txt(w / 2, y, label, size, fill=ink, stroke=ol, sw=size * 0.16 if ol else None)
        if n == 15:
            body += f'<rect x="{w / 2 - 30}" y="36" width="60" height="8" rx="4" fill="#8e9bbd"/>'
        picture(f"{n}.png", w, h, f'<g filter="url(#sh)">{body}</g>')


# ----------------------------------------------------------------------------------------------
# Shared with the shop and the cash machine
# ----------------------------------------------------------------------------------------------
def make_shade():
    # Square, so that it still covers the whole screen when the game turns it by 90 degrees.
    img = Image.new("RGBA", (1024, 1024), (0, 0, 0, 140))
    save(img, "transfrent_bg.png")


def make_notice_panel():
    W, H = 660, 430
    body = (f'<rect x="8" y="8" width="{W - 16}" height="{H - 20}" rx="38" fill="{DEEP_SKY}"/>'
            f'<rect x="8" y="8" width="{W - 16}" height="{H - 26}" rx="38" fill="{SKY}"/>'
            f'<rect x="24" y="22" width="{W - 48}" height="{H - 54}" rx="28" fill="{CREAM}" stroke="{OL}" stroke-width="4"/>'
            f'<rect x="36" y="34" width="{W - 72}" height="{H - 78}" rx="20" fill="none" stroke="#f2d9a0" '
            f'stroke-width="3" stroke-dasharray="12 9"/>'
            f'<rect x="8" y="8" width="{W - 16}" height="{H - 20}" rx="38" fill="none" stroke="{OL}" stroke-width="6"/>')
    body += sparkle(40, 40, 16) + sparkle(W - 40, 40, 16)
    picture("notice_penal.png", W, H, f'<g filter="url(#sh)">{body}</g>')


def make_ok_cancel():
    # TRANSLATORS: buttons of the notices; 130 pixels.
    for name, label, face, edge, size in (("ok_btn.png", pgettext("button", "OK"), MONEY, MONEY_DARK, 44),
                                          ("cencel_btn.png", pgettext("button", "CANCEL"), CORAL, "#c94040", 32)):
        W, H = 170, 80
        size = fit(label, W - 40, size)
        body = pill_face(6, 5, W - 12, H - 14, face, edge, sw=5) + txt(W / 2, 35, label, size, sw=size * 0.18)
        picture(name, W, H, f'<g filter="url(#sh)">{body}</g>')


# ----------------------------------------------------------------------------------------------
# Particles
# ----------------------------------------------------------------------------------------------
def make_particles():
    star = star_path(16, 16.8, 11.5, 5.0)
    body = (f'<circle cx="16" cy="16" r="10" fill="#ffffff" opacity="0.55" filter="url(#glow)"/>'
            f'<path d="{star}" fill="#ffffff" stroke="#ffffff" stroke-width="1.5" stroke-linejoin="round"/>')
    defs = '<filter id="glow" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="3"/></filter>'
    picture("particle_star.png", 32, 32, body, defs)
    entries = [
        ("texture", "string", "particle_star.png"),
        ("maxParticles", "integer", 120),
        ("duration", "real", 0.3),
        ("emissionRate", "real", 400.0),
        ("lifetime", "real", 0.8),
        ("lifetimeVariance", "real", 0.2),
        ("angle", "real", 90.0),
        ("angleVariance", "real", 180.0),
        ("speed", "real", 380.0),
        ("speedVariance", "real", 120.0),
        ("gravityX", "real", 0.0),
        ("gravityY", "real", -300.0),
        ("positionVarianceX", "real", 12.0),
        ("positionVarianceY", "real", 12.0),
        ("startSize", "real", 34.0),
        ("startSizeVariance", "real", 10.0),
        ("endSize", "real", 8.0),
        ("endSizeVariance", "real", 4.0),
        ("startSpin", "real", 0.0),
        ("startSpinVariance", "real", 180.0),
        ("endSpin", "real", 360.0),
        ("endSpinVariance", "real", 180.0),
        ("startColor", "string", "255,226,90,255"),
        ("startColorVariance", "string", "0,29,90,0"),
        ("endColor", "string", "255,255,255,0"),
        ("endColorVariance", "string", "0,0,0,0"),
        ("blendAdditive", "bool", True),
        ("positionType", "string", "free"),
    ]
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<plist version="1.0">', "<dict>"]
    for key, kind, value in entries:
        lines.append(f"    <key>{key}</key>")
        if kind == "bool":
            lines.append("    <true/>" if value else "    <false/>")
        elif kind == "real":
            lines.append(f"    <real>{float(value)!r}</real>")
        else:
            lines.append(f"    <{kind}>{value}</{kind}>")
    lines += ["</dict>", "</plist>", ""]
    with open(os.path.join(OUT, "New_Event_Complete.plist"), "w", encoding="utf-8") as fh:
        fh.write("\n".join(lines))


# ----------------------------------------------------------------------------------------------
# Sounds: synthesised in float buffers (mono, 44.1 kHz), normalised, encoded with lame
# ----------------------------------------------------------------------------------------------
SR = 44100


def buf(seconds):
    return [0.0] * int(round(seconds * SR))


def midi_hz(m):
    return 440.0 * 2.0 ** ((m - 69) / 12.0)


def add_tone(out, t0, dur, freq, amp, partials=((1, 1.0),), attack=0.005, decay=None, release=0.02,
             freq_end=None, vibrato=0.0, wrap=False):
    """Adds a note: additive partials, linear attack, optional exponential decay, release at the end."""
    n0 = int(t0 * SR)
    n = int(dur * SR)
    rel = max(1, int(release * SR))
    att = max(1, int(attack * SR))
    size = len(out)
    phase = 0.0
    two_pi = 2 * math.pi
    tau = decay * SR if decay else None
    for i in range(n):
        if freq_end is not None:
            fr = freq * (freq_end / freq) ** (i / n)
        else:
            fr = freq
        if vibrato:
            fr *= 1.0 + vibrato * math.sin(two_pi * 5.5 * i / SR)
        phase += fr / SR
        env = 1.0
        if i < att:
            env = i / att
        if tau:
            env *= math.exp(-i / tau)
        if i > n - rel:
            env *= (n - i) / rel
        v = 0.0
        for mult, a in partials:
            v += a * math.sin(two_pi * phase * mult)
        j = n0 + i
        if wrap:
            j %= size
        elif j >= size:
            break
        out[j] += amp * env * v


def add_noise(out, t0, dur, amp, rng, lp=None, hp=None, attack=0.002, decay=None, release=0.01,
              lp_end=None, band=None, band_end=None, q=0.35, wrap=False):
    """Adds filtered noise. lp/hp: one-pole cut-offs in Hz; band: state-variable band-pass centre."""
    n0 = int(t0 * SR)
    n = int(dur * SR)
    att = max(1, int(attack * SR))
    rel = max(1, int(release * SR))
    tau = decay * SR if decay else None
    size = len(out)
    ylp = 0.0
    yhp_prev_in = 0.0
    yhp = 0.0
    low = bandv = 0.0
    for i in range(n):
        x = rng.uniform(-1.0, 1.0)
        if lp:
            c = lp if lp_end is None else lp * (lp_end / lp) ** (i / n)
            a = 1.0 - math.exp(-2 * math.pi * c / SR)
            ylp += a * (x - ylp)
            x = ylp
        if hp:
            a = math.exp(-2 * math.pi * hp / SR)
            yhp = a * (yhp + x - yhp_prev_in)
            yhp_prev_in = x
            x = yhp
        if band:
            c = band if band_end is None else band * (band_end / band) ** (i / n)
            fq = 2 * math.sin(math.pi * min(c, SR / 6) / SR)
            low += fq * bandv
            high = x - low - q * bandv
            bandv += fq * high
            x = bandv
        env = 1.0
        if i < att:
            env = i / att
        if tau:
            env *= math.exp(-i / tau)
        if i > n - rel:
            env *= (n - i) / rel
        j = n0 + i
        if wrap:
            j %= size
        elif j >= size:
            break
        out[j] += amp * env * x


BELL = ((1, 1.0), (2.0, 0.35), (3.01, 0.18), (4.2, 0.08))
SOFT = ((1, 1.0), (2, 0.25), (3, 0.08))


def normalise(samples, peak=0.85, max_rms=0.28):
    """Scales to the peak, but never louder than max_rms over any 50 ms window."""
    top = max(1e-9, max(abs(v) for v in samples))
    win = int(0.05 * SR)
    best = 0.0
    acc = 0.0
    sq = [v * v for v in samples]
    for i, v in enumerate(sq):
        acc += v
        if i >= win:
            acc -= sq[i - win]
        best = max(best, acc)
    rms = math.sqrt(best / min(win, len(samples)))
    gain = min(peak / top, max_rms / max(rms, 1e-9))
    return [v * gain for v in samples]


def fade_edges(samples, fade_in=0.002, fade_out=0.01):
    n_in = int(fade_in * SR)
    n_out = int(fade_out * SR)
    for i in range(min(n_in, len(samples))):
        samples[i] *= i / n_in
    for i in range(min(n_out, len(samples))):
        samples[-1 - i] *= i / n_out
    return samples


def write_mp3(name, left, right=None, bitrate=128):
    right = left if right is None else right
    pcm = array.array("h")
    for a, b in zip(left, right):
        pcm.append(int(max(-1.0, min(1.0, a)) * 32767))
        pcm.append(int(max(-1.0, min(1.0, b)) * 32767))
    with tempfile.TemporaryDirectory() as tmp:
        wav_path = os.path.join(tmp, "in.wav")
        with wave.open(wav_path, "wb") as w:
            w.setnchannels(2)
            w.setsampwidth(2)
            w.setframerate(SR)
            w.writeframes(pcm.tobytes())
        mp3_path = os.path.join(tmp, "out.mp3")
        subprocess.run(["lame", "--quiet", "--noreplaygain", "-q", "2", "-b", str(bitrate),
                        "--resample", "44.1", wav_path, mp3_path], check=True)
        shutil.copyfile(mp3_path, os.path.join(OUT, name))


def sfx(name, samples, **kw):
    write_mp3(name, fade_edges(normalise(samples, **kw)))


def make_sounds():
    rng = random.Random(1234)

    # Bright jingle: a rising arpeggio ending on a bell chord.
    s = buf(1.05)
    for i, m in enumerate([72, 76, 79, 84]):
        add_tone(s, i * 0.09, 0.35, midi_hz(m), 0.5, BELL, decay=0.12)
    for m in (84, 88, 91):
        add_tone(s, 0.36, 0.68, midi_hz(m), 0.35, BELL, decay=0.22, release=0.08)
    for i in range(6):
        add_tone(s, 0.42 + i * 0.07, 0.2, midi_hz(96 + (i % 3) * 3), 0.1, ((1, 1.0),), decay=0.05)
    sfx("title.mp3", s)

    # Soft pop.
    s = buf(0.1)
    add_tone(s, 0.0, 0.09, 820, 0.9, SOFT, attack=0.002, decay=0.025, freq_end=260, release=0.01)
    add_noise(s, 0.0, 0.015, 0.15, rng, lp=3000, decay=0.004)
    sfx("tap button.mp3", s)

    # Sparkly glissando: quick bell blips rising.
    s = buf(0.62)
    notes = [84, 86, 88, 91, 93, 96, 98, 100, 103, 105, 108]
    for i, m in enumerate(notes):
        add_tone(s, i * 0.038, 0.24, midi_hz(m) * (1 + rng.uniform(-0.004, 0.004)), 0.32, BELL,
                 attack=0.002, decay=0.07, release=0.05)
    add_noise(s, 0.0, 0.55, 0.05, rng, hp=6000, attack=0.05, decay=0.25)
    sfx("particle_sparkle.mp3", s)

    # Short click: a tick of noise on a ringing ping, which carries it to the other effects'
    # loudness (the noise length keeps the draws from rng, and so the later sounds, unchanged).
    s = buf(0.07)
    add_noise(s, 0.0, 0.012, 0.4, rng, band=3500, q=0.5, attack=0.0005, decay=0.003, release=0.003)
    add_tone(s, 0.0, 0.065, 1900, 0.9, ((1, 1.0), (2, 0.2)), attack=0.0005, decay=0.025, release=0.01)
    sfx("click.mp3", s, max_rms=0.22)

    # Happy two-note chime.
    s = buf(0.42)
    add_tone(s, 0.0, 0.3, midi_hz(79), 0.5, BELL, decay=0.12, release=0.05)
    add_tone(s, 0.11, 0.31, midi_hz(84), 0.55, BELL, decay=0.14, release=0.08)
    sfx("gotitem.mp3", s)

    # Machine beep.
    s = buf(0.12)
    add_tone(s, 0.0, 0.11, 1250, 0.8, ((1, 1.0), (3, 0.18), (5, 0.06)), attack=0.004, release=0.015)
    sfx("atm_pin_beep.mp3", s, max_rms=0.24)

    # Card going in: whoosh falling in pitch, motor running down, clunk.
    def card_motion(rising):
        out = buf(0.8)
        motor0, motor1 = (70, 140) if rising else (150, 75)
        add_tone(out, 0.05, 0.65, motor0, 0.25, ((1, 1.0), (2, 0.5), (3, 0.33), (4, 0.25), (5, 0.2)),
                 attack=0.06, release=0.12, freq_end=motor1)
        add_noise(out, 0.0, 0.7, 0.6, rng, band=600 if rising else 2600, band_end=2600 if rising else 600,
                  q=0.6, attack=0.12, release=0.25)
        clunk_t = 0.0 if rising else 0.66
        add_tone(out, clunk_t, 0.12, 160, 0.6, SOFT, attack=0.001, decay=0.03, freq_end=90)
        add_noise(out, clunk_t, 0.05, 0.4, rng, lp=1800, attack=0.001, decay=0.01)
        return out
    sfx("insertAtm.mp3", card_motion(False))
    sfx("ejectAtm.mp3", card_motion(True))

    # Printer: a stepping buzz in short bursts and a tear at the end.
    s = buf(1.0)
    t = 0.0
    while t < 0.8:
        add_tone(s, t, 0.075, 118, 0.28, ((1, 1.0), (2, 0.6), (3, 0.45), (5, 0.25), (7, 0.15)), attack=0.004, release=0.01)
        add_noise(s, t, 0.075, 0.25, rng, band=2200, q=0.7, attack=0.003, release=0.01)
        t += 0.1
    add_noise(s, 0.82, 0.16, 0.55, rng, band=4000, band_end=1500, q=0.5, attack=0.005, decay=0.06)
    sfx("receipt.mp3", s)

    # Note swish with a small coin ring.
    s = buf(0.42)
    add_noise(s, 0.0, 0.3, 0.8, rng, band=900, band_end=5000, q=0.45, attack=0.06, decay=0.12, release=0.06)
    add_tone(s, 0.22, 0.2, midi_hz(93), 0.18, BELL, decay=0.06, release=0.05)
    add_tone(s, 0.27, 0.15, midi_hz(100), 0.14, BELL, decay=0.05, release=0.05)
    sfx("money2.mp3", s)

    # Counting machine: rapid ticks over a low hum.
    s = buf(1.5)
    add_tone(s, 0.0, 1.5, 96, 0.12, ((1, 1.0), (2, 0.5), (3, 0.3)), attack=0.08, release=0.15)
    t = 0.04
    while t < 1.42:
        a = 0.55 * rng.uniform(0.8, 1.0)
        add_noise(s, t, 0.02, a, rng, band=3000, q=0.5, attack=0.0005, decay=0.004, release=0.004)
        add_tone(s, t, 0.02, 320, a * 0.3, SOFT, attack=0.0005, decay=0.005, release=0.005)
        t += 1 / 17.0
    sfx("preMoney.mp3", s)

    make_music()


def make_music():
    """A cheerful 16-bar loop in C major. Notes are mixed into a circular buffer, so tails wrap."""
    bpm = 136.0
    beat = 60.0 / bpm
    bars = 16
    total = bars * 4 * beat
    n = int(round(total * SR))
    left = [0.0] * n
    right = [0.0] * n
    mono = [0.0] * n
    rng = random.Random(77)
    E = beat / 2  # eighth note

    melody = [
        [(76, 2), (79, 2), (84, 2), (79, 2)], [(74, 2), (79, 2), (83, 3), (None, 1)],
        [(76, 2), (81, 2), (84, 2), (81, 2)], [(77, 2), (76, 2), (74, 2), (72, 2)],
        [(76, 1), (76, 1), (79, 2), (84, 2), (79, 2)], [(83, 2), (81, 2), (79, 4)],
        [(77, 2), (81, 2), (79, 2), (74, 2)], [(72, 4), (None, 4)],
        [(81, 2), (81, 1), (79, 1), (77, 2), (81, 2)], [(79, 2), (76, 2), (72, 4)],
        [(77, 2), (81, 2), (84, 2), (81, 2)], [(79, 2), (83, 2), (86, 4)],
        [(84, 2), (83, 1), (81, 1), (76, 2), (81, 2)], [(77, 2), (81, 2), (84, 2), (81, 2)],
        [(79, 2), (83, 2), (86, 2), (83, 2)], [(84, 4), (None, 4)],
    ]
    C, G, Am, F = (48, 52, 55), (43, 47, 50), (45, 48, 52), (41, 45, 48)
    chords = [[C], [G], [Am], [F], [C], [G], [F, G], [C], [F], [C], [F], [G], [Am], [F], [G], [C]]

    lead = ((1, 1.0), (2, 0.32), (3, 0.22), (4, 0.08), (5, 0.06))
    for bar, notes in enumerate(melody):
        t = bar * 4 * beat
        for m, length in notes:
            if m is not None:
                add_tone(mono, t, length * E * 0.95, midi_hz(m), 0.22, lead, attack=0.008,
                         decay=0.45, release=0.04, vibrato=0.003, wrap=True)
            t += length * E

    for bar, parts in enumerate(chords):
        per = 4 // len(parts)
        for p, chord in enumerate(parts):
            root = chord[0]
            for b in range(per):
                tb = (bar * 4 + p * per + b) * beat
                # Bass: root on the beat, fifth on the off-beat half of beats 2 and 4.
                bass_note = root - 12 if b % 2 == 0 else root - 5
                add_tone(mono, tb, beat * 0.8, midi_hz(bass_note), 0.34, ((1, 1.0), (2, 0.4), (3, 0.12)),
                         attack=0.006, decay=0.35, release=0.05, wrap=True)
                # Off-beat chord stabs, spread a little left and right.
                for k, cm in enumerate(chord):
                    target = left if k % 2 == 0 else right
                    add_tone(target, tb + E, E * 0.7, midi_hz(cm + 12), 0.07, SOFT, attack=0.004,
                             decay=0.1, release=0.03, wrap=True)

    for bt in range(bars * 4):
        tb = bt * beat
        if bt % 2 == 0:
            add_tone(mono, tb, 0.16, 130, 0.5, ((1, 1.0),), attack=0.001, decay=0.05, freq_end=48, wrap=True)
        else:
            add_noise(mono, tb, 0.12, 0.22, rng, band=1800, q=0.8, attack=0.001, decay=0.04, wrap=True)
        add_noise(right if bt % 2 else left, tb + E, 0.04, 0.08, rng, hp=7000, attack=0.001, decay=0.012, wrap=True)

    out_l = [m + l * 1.0 + r * 0.35 for m, l, r in zip(mono, left, right)]
    out_r = [m + r * 1.0 + l * 0.35 for m, l, r in zip(mono, left, right)]
    top = max(max(abs(v) for v in out_l), max(abs(v) for v in out_r))
    g = 0.93 / top
    out_l = fade_edges([v * g for v in out_l], 0.004, 0.004)
    out_r = fade_edges([v * g for v in out_r], 0.004, 0.004)
    write_mp3("bg_music.mp3", out_l, out_r, bitrate=48)  # loops quietly under the game: 48 kbit/s is plenty


# ----------------------------------------------------------------------------------------------
# Fonts
# ----------------------------------------------------------------------------------------------
ALIASES = """# Font names the game asks for, and the bundled file that stands in for each.
# NAME = FILE   (NAME: a system font name or a font file name as the game uses it)

Arial Rounded MT Bold = Quicksand-Bold.ttf
Arial = Quicksand-Bold.ttf
DUSTY Muffin.ttf = CabinSketch-Bold.ttf

# Any other name.
default = Quicksand-Bold.ttf
"""


def make_fonts():
    fonts = os.path.join(OUT, "fonts")
    os.makedirs(fonts, exist_ok=True)
    for name, (src, licence) in FONT_FILES.items():
        shutil.copyfile(src, os.path.join(fonts, name))
        shutil.copyfile(licence, os.path.join(fonts, name.replace(".ttf", "-LICENSE.txt")))
    with open(os.path.join(fonts, "aliases.txt"), "w", encoding="utf-8") as fh:
        fh.write(ALIASES)


def make_soft_tap():
    """The answer to a tap the game does not take yet: a quiet, low, short tick."""
    s = buf(0.09)
    add_tone(s, 0.0, 0.08, 520, 0.6, SOFT, attack=0.003, decay=0.02, freq_end=380, release=0.01)
    sfx("soft_tap.mp3", s, peak=0.4, max_rms=0.09)


def main():
    global OUT
    OUT = sys.argv[1] if len(sys.argv) > 1 else "assets"
    os.makedirs(OUT, exist_ok=True)
    steps = [make_splash, make_main_bg, make_clouds, make_title, make_main_atm, make_girl,
             make_flying_notes, make_play_button, make_sound_buttons, make_more_apps,
             make_level_bg, make_level_buttons, make_home, make_balance_panel,
             make_play_bg, make_back, make_page_titles, make_atm_card, make_input_box, make_board, make_keys,
             make_shade, make_notice_panel, make_ok_cancel, make_particles, make_fonts]
    if os.environ.get("GEN_MENUS_NO_SOUND") != "1":
        steps += [make_sounds, make_soft_tap]
    for step in steps:
        step()
    # The pictures with words, once more in every other language.
    base = OUT
    for tag in L.LANGS:
        L.use(tag)
        OUT = L.out_dir(base)
        for step in WORD_STEPS:
            step()
    L.use("en")
    OUT = base
    L.write_fit_log(base, "gen_menus")
    # The money in every other currency: its own flying notes, and layers with its sign for the
    # pictures whose coins and notes show one.
    for code, sign in money_signs.other_signs():
        OUT = os.path.join(base, "currency", code)
        os.makedirs(OUT, exist_ok=True)
        for name, (img, opaque) in drawn_with(sign, code, make_flying_notes).items():
            save(img, name, opaque)
    OUT = base
    for step in MONEY_STEPS:
        write_money_layers(step)


def word_keys():
    make_keys(words_only=True)


# The steps whose pictures show money with its sign.
MONEY_STEPS = [make_splash, make_title, make_main_atm, make_level_buttons]

WORD_STEPS = [make_splash, make_title, make_main_atm, make_play_button, make_level_buttons, make_page_titles,
              make_atm_card, word_keys, make_ok_cancel]


if __name__ == "__main__":
    main()
