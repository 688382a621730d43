#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Shop level art.

Writes the six shop backgrounds, the 54 shelf items and their dragged copies,
the girl's five walk frames with the two halves of her cart, and the notice
message.  Usage: gen_shop.py [OUT_DIR]  (default: assets/)

The shop is played with the device turned: the game shows items, labels, the
girl and the notice rotated 90 degrees clockwise, so those pictures are drawn
upright in their own landscape frame.  The backgrounds are not rotated by the
game, so each is drawn as a 1024 x 768 landscape scene and turned 90 degrees
clockwise here.  In the landscape view a portrait design point (x, y) lies at
(1024 - y, x), origin bottom left, y up.
"""
import io
import math
import os
import subprocess
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

import lang_words as L
import money_signs
from lang_words import _

INK = "#3b2a4a"
SKY, DEEP_SKY, GRASS, SUN = "#6ec6ff", "#3a8dde", "#7ed957", "#ffd23f"
ORANGE, CORAL, PINK, PURPLE = "#ff9f43", "#ff6b6b", "#ff8fc7", "#a66cff"
TEAL, CREAM, WHITE = "#2ec4b6", "#fff4d6", "#ffffff"
GREEN, DARK_GREEN = "#4caf50", "#2e7d32"
SKIN, HAIR, HAIR_DARK = "#ffd7b5", "#8b5a2b", "#6b4220"

EMOJI_FONT = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"
TEXT_FONT = "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf"

LAND_W, LAND_H = 1024, 768  # the turned (landscape) view

# (shop, item, item x, item y, label x, label y): portrait design points
# within the shop band.
LAYOUT = [
    (1, 1, 574, 711, 681, 714), (1, 2, 584, 508, 682, 507), (1, 3, 590, 293, 685, 298),
    (1, 4, 410, 714, 497, 710), (1, 5, 409, 508, 493, 507), (1, 6, 430, 290, 495, 319),
    (1, 7, 255, 710, 337, 660), (1, 8, 263, 487, 334, 504), (1, 9, 252, 295, 328, 297),
    (2, 1, 525, 684, 597, 687), (2, 2, 524, 485, 592, 490), (2, 3, 540, 285, 619, 296),
    (2, 4, 376, 687, 440, 691), (2, 5, 391, 481, 444, 478), (2, 6, 384, 291, 439, 197),
    (2, 7, 251, 693, 160, 694), (2, 8, 244, 491, 292, 395), (2, 9, 253, 269, 294, 161),
    (3, 1, 531, 688, 598, 687), (3, 2, 533, 486, 600, 451), (3, 3, 523, 283, 601, 283),
    (3, 4, 377, 679, 438, 682), (3, 5, 376, 482, 439, 481), (3, 6, 373, 285, 434, 241),
    (3, 7, 245, 696, 158, 698), (3, 8, 246, 479, 285, 386), (3, 9, 247, 272, 286, 177),
    (4, 1, 638, 685, 699, 688), (4, 2, 637, 504, 705, 503), (4, 3, 649, 313, 715, 304),
    (4, 4, 504, 681, 555, 757), (4, 5, 497, 505, 545, 423), (4, 6, 497, 310, 549, 234),
    (4, 7, 336, 705, 380, 624), (4, 8, 347, 505, 388, 422), (4, 9, 344, 310, 383, 220),
    (5, 1, 646, 691, 716, 696), (5, 2, 642, 512, 717, 510), (5, 3, 668, 314, 733, 307),
    (5, 4, 501, 688, 555, 760), (5, 5, 500, 507, 543, 424), (5, 6, 504, 311, 543, 220),
    (5, 7, 342, 707, 386, 626), (5, 8, 343, 508, 383, 426), (5, 9, 347, 312, 385, 220),
    (6, 1, 548, 755, 645, 777), (6, 2, 541, 493, 643, 518), (6, 3, 537, 242, 638, 255),
    (6, 4, 370, 764, 426, 688), (6, 5, 374, 513, 428, 397), (6, 6, 390, 242, 431, 154),
    (6, 7, 219, 761, 263, 660), (6, 8, 219, 490, 273, 388), (6, 9, 209, 243, 275, 173),
]

# Item k of each shop: k = 1..3 is the top shelf row (left to right in the
# turned view), 4..6 the middle row, 7..9 the bottom row.
ITEM_EMOJI = {
    1: ["\U0001F34E", "\U0001F34C", "\U0001F347", "\U0001F353", "\U0001F34A",
        "\U0001F349", "\U0001F955", "\U0001F966", "\U0001F345"],  # fruit and vegetables
    2: ["\U0001F9F8", "\u26BD", "\U0001F697", "\U0001FA80", "\U0001FA81",
        "\U0001F9E9", "\U0001F916", "\U0001F682", "\U0001F388"],  # toys
    3: ["\U0001F455", "\U0001F457", "\U0001F456", "\U0001F9E2", "\U0001F45F",
        "\U0001F9E6", "\U0001F9E5", "\U0001F9E3", "\U0001F452"],  # clothes
    4: ["\U0001F36D", "\U0001F36C", "\U0001F36B", "\U0001F369", "\U0001F9C1",
        "\U0001F36A", "\U0001F366", "\U0001F382", "\U0001F370"],  # sweets
    5: ["\U0001F392", "\u270F\uFE0F", "\U0001F4DA", "\U0001F58D\uFE0F", "\U0001F4CF",
        "\u2702\uFE0F", "\U0001F9EE", "\U0001F3A8", "\U0001F4D0"],  # school things
    6: ["\U0001F436", "\U0001F431", "\U0001F430", "\U0001F439", "\U0001F420",
        "\U0001F99C", "\U0001F422", "\U0001F425", "\U0001F42D"],  # pets
}

ITEM_SIZE = 100      # canvas of a shelf item
ITEM_CONTENT = 72    # the object inside it, standing on a line ITEM_FOOT above the bottom
ITEM_FOOT = 16
MOVE_SIZE = 108      # canvas of the dragged copy
MOVE_CONTENT = 76
ITEM_BASE = ITEM_SIZE // 2 - ITEM_FOOT + 5   # shelf top lies this far below an item's centre

# The girl picture and the cart halves (girl picture pixels, origin bottom left).
GIRL_W, GIRL_H = 720, 560
CART_POS = (560, 158)
CART_W, CART_H = 320, 280
FLOOR_Y = 60
GRIP = (448, 266)     # where her front hand holds the cart handle
GIRL_SCALE = 0.9
CART, CART_LIGHT = "#4caf50", "#b6f09a"

SHOPS = {
    1: dict(name="Fruit & Veg", icon="\U0001F34F", wall="#fff1c9", wall2="#ffe49a",
            pattern="dots", unit="#d99a5b", unit_dark="#a8672f", unit_back="#f6cf9a",
            accent=GRASS, floor="#c98a4b", floor2="#b57639", tag="#1f5a2a"),
    2: dict(name="Toys", icon="\U0001F9F8", wall="#bfe6ff", wall2="#8fd3ff",
            pattern="stars", unit="#ff6b6b", unit_dark="#c94545", unit_back="#ffe0a3",
            accent=SUN, floor="#7fb2e8", floor2="#6a9fda", tag="#1d3f8a"),
    3: dict(name="Clothes", icon="\U0001F457", wall="#f1e2ff", wall2="#dcc2ff",
            pattern="dots", unit="#a66cff", unit_dark="#7b47d1", unit_back="#fbf4ff",
            accent=PINK, floor="#e9d6c2", floor2="#d9c0a6", tag="#4a2a6a"),
    4: dict(name="Sweets", icon="\U0001F36D", wall="#ffe0ef", wall2="#ffc4df",
            pattern="stripes", unit="#2ec4b6", unit_dark="#1f8f85", unit_back="#e8fffb",
            accent=PINK, floor="#ffffff", floor2="#ff9fc9", tag="#7a1f4f"),
    5: dict(name="School", icon="\U0001F392", wall="#fff8d8", wall2="#d6ecff",
            pattern="grid", unit="#3a8dde", unit_dark="#2866a8", unit_back="#e3f2ff",
            accent=SUN, floor="#d7b98e", floor2="#c4a276", tag="#23395d"),
    6: dict(name="Pets", icon="\U0001F43E", wall="#d9f7e4", wall2="#b3ecc8",
            pattern="paws", unit="#ff9f43", unit_dark="#c9721f", unit_back="#fff1dc",
            accent=TEAL, floor="#b9d98a", floor2="#a5c775", tag="#5a3a1a"),
}

# Places kept free in the turned view (x0, y0, x1, y1, y up): Home, the
# balance panel, the two arrows, and the girl with her cart.
HOME_BOX = (0, 650, 125, 768)
BALANCE_BOX = (820, 665, 1024, 768)
ARROW_BOXES = [(16, 0, 136, 112), (814, 0, 934, 119)]
GIRL_BOX = (0, 0, 250, 560)
CART_BOX = (250, 40, 540, 300)


def land(x, y):
    """Portrait design point -> turned (landscape) view, y up."""
    return 1024 - y, x


# ---------------------------------------------------------------- helpers

def svg_png(svg, width, height):
    out = subprocess.run(["rsvg-convert", "-f", "png", "-w", str(width), "-h", str(height)],
                         input=svg.encode("utf-8"), stdout=subprocess.PIPE, check=True).stdout
    return Image.open(io.BytesIO(out)).convert("RGBA")


def svg_doc(width, height, body, defs=""):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}"><defs>{SHADOW_FILTER}{defs}</defs>{body}</svg>')


SHADOW_FILTER = (
    '<filter id="shadow" x="-30%" y="-30%" width="160%" height="160%">'
    '<feGaussianBlur in="SourceAlpha" stdDeviation="4"/>'
    '<feOffset dx="3" dy="5" result="off"/>'
    '<feComponentTransfer in="off" result="soft"><feFuncA type="linear" slope="0.35"/>'
    '</feComponentTransfer>'
    '<feMerge><feMergeNode in="soft"/><feMergeNode in="SourceGraphic"/></feMerge></filter>')

_emoji_font = None


def emoji(ch):
    """A colour emoji at its one bitmap size, cropped to its pixels."""
    global _emoji_font
    if _emoji_font is None:
        _emoji_font = ImageFont.truetype(EMOJI_FONT, 109)
    im = Image.new("RGBA", (180, 180), (0, 0, 0, 0))
    ImageDraw.Draw(im).text((10, 10), ch, font=_emoji_font, embedded_color=True)
    return im.crop(im.getchannel("A").getbbox())


def fit(im, box):
    scale = min(box / im.width, box / im.height)
    return im.resize((max(1, round(im.width * scale)), max(1, round(im.height * scale))),
                     Image.LANCZOS)


def grow_alpha(alpha, radius):
    """Alpha grown by about `radius` pixels with a soft round edge."""
    a = alpha.point(lambda v: 255 if v > 40 else 0)
    a = a.filter(ImageFilter.GaussianBlur(radius * 0.75))
    return a.point(lambda v: 255 if v > 18 else int(v * 255 / 18))


def solid(size, colour, alpha):
    layer = Image.new("RGBA", size, colour)
    layer.putalpha(alpha)
    return layer


def sticker(obj, canvas, content, foot=None, glow=None):
    """Object with a white sticker border, a thin dark rim and a soft shadow."""
    obj = fit(obj, content)
    base = Image.new("RGBA", (canvas, canvas), (0, 0, 0, 0))
    x = (canvas - obj.width) // 2
    if foot is not None:
        y = canvas - foot - obj.height
    else:
        y = (canvas - obj.height) // 2
    base.paste(obj, (x, y), obj)
    alpha = base.getchannel("A")
    border = grow_alpha(alpha, 4.5)
    rim = grow_alpha(border, 1.2)
    out = Image.new("RGBA", base.size, (0, 0, 0, 0))
    shadow = ImageChops.offset(rim, 1, 3).filter(ImageFilter.GaussianBlur(2.5))
    out.alpha_composite(solid(base.size, INK, shadow.point(lambda v: v * 40 // 100)))
    if glow:
        halo = grow_alpha(rim, 2.5).filter(ImageFilter.GaussianBlur(1.5))
        out.alpha_composite(solid(base.size, glow, halo.point(lambda v: v * 85 // 100)))
    out.alpha_composite(solid(base.size, INK, rim.point(lambda v: v * 55 // 100)))
    out.alpha_composite(solid(base.size, WHITE, border))
    out.alpha_composite(base)
    return out


def text_width(text, size):
    return ImageFont.truetype(TEXT_FONT, size).getlength(text)


def esc(text):
    return text.replace("&", "&amp;").replace("<", "&lt;")


# ---------------------------------------------------------------- items

def make_items(out):
    for s, row in ITEM_EMOJI.items():
        for k, ch in enumerate(row, 1):
            obj = emoji(ch)
            sticker(obj, ITEM_SIZE, ITEM_CONTENT, foot=ITEM_FOOT).save(
                os.path.join(out, f"item_{s}_{k}.png"))
            sticker(obj, MOVE_SIZE, MOVE_CONTENT, glow=SUN).save(
                os.path.join(out, f"move_item_{s}_{k}.png"))


# ---------------------------------------------------------------- backgrounds

def shop_spots(s):
    """Items and labels of shop s in the turned view, y up."""
    items, labels = {}, {}
    for shop, k, ix, iy, lx, ly in LAYOUT:
        if shop == s:
            items[k] = land(ix, iy)
            labels[k] = land(lx, ly)
    return items, labels


TAG_HW, TAG_HH = 58, 24


def overlaps(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def sign_place(s, items, labels):
    """The free spot on the wall for the shop's name plate: high up and near
    the middle if there is room, else under the shelves."""
    blocked = [HOME_BOX, BALANCE_BOX, GIRL_BOX, CART_BOX] + ARROW_BOXES
    blocked += [(x - 54, y - 54, x + 54, y + 54) for x, y in items.values()]
    blocked += [(x - TAG_HW - 6, y - TAG_HH - 6, x + TAG_HW + 6, y + TAG_HH + 6)
                for x, y in labels.values()]
    name = shop_name(s)
    measure = text_width if L.current() == "en" else L.width
    for size in range(46, 26, -2):
        w = measure(name, size) + size * 1.7 + 30
        h = size + 20
        best = None
        for cy in range(766 - h // 2, 110, -4):
            for cx in range(125 + int(w / 2), 1015 - int(w / 2), 4):
                box = (cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2)
                if box[3] > 766 or any(overlaps(box, b) for b in blocked):
                    continue
                score = cy * 3 - abs(cx - 560)
                if best is None or score > best[0]:
                    best = (score, cx, cy)
        if best:
            if L.current() != "en":  # the plate is made around the name: logged for the check
                L.fit(name, w - 30 - size * 1.7, size, "Shop_bg_%d.png" % s)
            return best[1], best[2], w, h, size
    raise SystemExit(f"no room for the sign of shop {s}")


def wall_pattern(kind, c):
    w2 = c["wall2"]
    if kind == "stars":
        star = "M0 -14 L4 -4 L14 -4 L6 3 L9 13 L0 7 L-9 13 L-6 3 L-14 -4 L-4 -4Z"
        return ('<pattern id="pat" width="110" height="110" patternUnits="userSpaceOnUse">'
                f'<path transform="translate(28 30)" d="{star}" fill="{w2}"/>'
                f'<path transform="translate(83 85) scale(0.7)" d="{star}" fill="{w2}"/>'
                f'<circle cx="84" cy="26" r="5" fill="{w2}"/><circle cx="26" cy="86" r="5" fill="{w2}"/>'
                '</pattern>')
    if kind == "dots":
        return ('<pattern id="pat" width="70" height="70" patternUnits="userSpaceOnUse">'
                f'<circle cx="17" cy="17" r="9" fill="{w2}"/><circle cx="52" cy="52" r="9" fill="{w2}"/>'
                '</pattern>')
    if kind == "stripes":
        return ('<pattern id="pat" width="64" height="64" patternUnits="userSpaceOnUse" '
                'patternTransform="rotate(35)">'
                f'<rect x="0" y="0" width="24" height="64" fill="{w2}"/></pattern>')
    if kind == "grid":
        return ('<pattern id="pat" width="48" height="48" patternUnits="userSpaceOnUse">'
                f'<path d="M0 0.5 H48 M0.5 0 V48" stroke="{w2}" stroke-width="3" fill="none"/>'
                '</pattern>')
    if kind == "paws":
        paw = ('<ellipse cx="0" cy="6" rx="11" ry="9"/><circle cx="-11" cy="-7" r="4.5"/>'
               '<circle cx="-4" cy="-13" r="4.5"/><circle cx="5" cy="-13" r="4.5"/>'
               '<circle cx="12" cy="-7" r="4.5"/>')
        return ('<pattern id="pat" width="120" height="120" patternUnits="userSpaceOnUse">'
                f'<g fill="{w2}" transform="translate(30 34) rotate(-15)">{paw}</g>'
                f'<g fill="{w2}" transform="translate(88 92) rotate(20)">{paw}</g></pattern>')
    raise ValueError(kind)


def floor_svg(c):
    top = LAND_H - 100
    parts = [f'<rect x="0" y="{top}" width="{LAND_W}" height="100" fill="{c["floor"]}"/>']
    for i in range(0, LAND_W, 128):
        parts.append(f'<rect x="{i}" y="{top + 50 if (i // 128) % 2 else top}" width="64" '
                     f'height="50" fill="{c["floor2"]}" opacity="0.55"/>')
        parts.append(f'<rect x="{i + 64}" y="{top if (i // 128) % 2 else top + 50}" width="64" '
                     f'height="50" fill="{c["floor2"]}" opacity="0.25"/>')
    parts.append(f'<rect x="-10" y="{top - 16}" width="{LAND_W + 20}" height="18" '
                 f'fill="{c["unit_dark"]}" stroke="{INK}" stroke-width="4"/>')
    return "".join(parts)


def units_svg(c, items):
    """Three shelf units, one per column, with a shelf under every item."""
    parts = []
    for col in range(3):
        ks = [col + 1, col + 4, col + 7]
        xs = [items[k][0] for k in ks]
        x0, x1 = min(xs) - 84, max(xs) + 84
        top = max(items[k][1] for k in ks) + 64
        y_top = LAND_H - top
        y_bot = LAND_H - 100
        body = (f'<rect x="{x0}" y="{y_top}" width="{x1 - x0}" height="{y_bot - y_top}" rx="10" '
                f'fill="{c["unit_back"]}" stroke="{INK}" stroke-width="5"/>')
        inner = (f'<rect x="{x0 + 12}" y="{y_top + 26}" width="{x1 - x0 - 24}" '
                 f'height="{y_bot - y_top - 40}" rx="6" fill="{c["unit_dark"]}" opacity="0.12"/>')
        crown = (f'<rect x="{x0 - 10}" y="{y_top - 14}" width="{x1 - x0 + 20}" height="28" rx="10" '
                 f'fill="{c["unit"]}" stroke="{INK}" stroke-width="5"/>'
                 f'<rect x="{x0 - 2}" y="{y_top - 8}" width="{x1 - x0 + 4}" height="7" rx="3" '
                 f'fill="#ffffff" opacity="0.45"/>')
        parts.append(f'<g filter="url(#shadow)">{body}</g>{inner}')
        for k in ks:
            x, y = items[k]
            shelf_top = LAND_H - (y - ITEM_BASE)
            parts.append(
                f'<rect x="{x0 - 8}" y="{shelf_top}" width="{x1 - x0 + 16}" height="20" rx="6" '
                f'fill="{c["unit"]}" stroke="{INK}" stroke-width="5"/>'
                f'<rect x="{x0}" y="{shelf_top + 4}" width="{x1 - x0}" height="5" rx="2" '
                f'fill="#ffffff" opacity="0.45"/>'
                f'<rect x="{x0 - 4}" y="{shelf_top + 20}" width="{x1 - x0 + 8}" height="8" '
                f'fill="{INK}" opacity="0.18"/>')
        parts.append(crown)
        parts.append(f'<rect x="{x0 - 8}" y="{y_bot - 26}" width="{x1 - x0 + 16}" height="26" rx="6" '
                     f'fill="{c["unit_dark"]}" stroke="{INK}" stroke-width="5"/>')
    return "".join(parts)


def tag_svg(c, x, y):
    """A dark price tag under a white label centred at (x, y) (y up)."""
    sy = LAND_H - y
    l, r, t, b = x - TAG_HW, x + TAG_HW, sy - TAG_HH, sy + TAG_HH
    path = (f"M{l + 16} {t} H{r - 10} Q{r} {t} {r} {t + 10} V{b - 10} Q{r} {b} {r - 10} {b} "
            f"H{l + 16} L{l} {sy} Z")
    return (f'<g filter="url(#shadow)"><path d="{path}" fill="{c["tag"]}" stroke="{CREAM}" '
            f'stroke-width="4" stroke-linejoin="round"/></g>'
            f'<path d="{path}" fill="none" stroke="{INK}" stroke-width="2" stroke-linejoin="round" '
            f'opacity="0.6"/>'
            f'<circle cx="{l + 11}" cy="{sy}" r="4" fill="{CREAM}"/>')


def sign_svg(c, cx, cy, w, h, size):
    sy = LAND_H - cy
    x0, y0 = cx - w / 2, sy - h / 2
    tx = x0 + 15 + size * 1.7 + (w - 30 - size * 1.7) / 2
    return (f'<g filter="url(#shadow)"><rect x="{x0}" y="{y0}" width="{w}" height="{h}" '
            f'rx="{h / 2.4:.1f}" fill="{c["accent"]}" stroke="{INK}" stroke-width="5"/></g>'
            f'<rect x="{x0 + 14}" y="{y0 + 6}" width="{w - 28}" height="{h * 0.26:.1f}" '
            f'rx="{h * 0.13:.1f}" fill="#ffffff" opacity="0.4"/>'
            f'<rect x="{x0}" y="{y0 + h - 10}" width="{w}" height="5" fill="{INK}" opacity="0.15"/>'
            f'<text x="{tx:.1f}" y="{sy + size * 0.36:.1f}" font-family="{L.family()}" '
            f'font-weight="bold" font-size="{size}" text-anchor="middle" fill="#ffffff" '
            f'stroke="{INK}" stroke-width="{size / 6:.1f}" stroke-linejoin="round" '
            f'paint-order="stroke">{esc(shop_name(c["number"]))}</text>')


def shop_name(s):
    # TRANSLATORS: the name plates of the six shops, as a shop for children would be called
    # (fruit and vegetables, toys, clothes, sweets, school things, pets); about 300 pixels at 46.
    names = {1: _("Fruit & Veg"), 2: _("Toys"), 3: _("Clothes"), 4: _("Sweets"), 5: _("School"), 6: _("Pets")}
    return names[s]


def make_background(s, out):
    c = dict(SHOPS[s])
    c["number"] = s
    items, labels = shop_spots(s)
    cx, cy, w, h, size = sign_place(s, items, labels)
    body = [f'<rect width="{LAND_W}" height="{LAND_H}" fill="{c["wall"]}"/>',
            f'<rect width="{LAND_W}" height="{LAND_H}" fill="url(#pat)" opacity="0.8"/>',
            # a soft band near the top of the wall
            f'<rect y="0" width="{LAND_W}" height="22" fill="{c["wall2"]}"/>',
            f'<rect y="22" width="{LAND_W}" height="6" fill="{INK}" opacity="0.12"/>',
            floor_svg(c), units_svg(c, items)]
    body += [tag_svg(c, x, y) for x, y in labels.values()]
    body.append(sign_svg(c, cx, cy, w, h, size))
    im = svg_png(svg_doc(LAND_W, LAND_H, "".join(body), wall_pattern(c["pattern"], c)),
                 LAND_W, LAND_H)
    icon = fit(emoji(c["icon"]), int(size * 1.3))
    ix = int(cx - w / 2 + 15 + size * 0.85 - icon.width / 2 + 4)
    iy = int(LAND_H - cy - icon.height / 2)
    im.alpha_composite(icon, (ix, iy))
    im = Image.alpha_composite(Image.new("RGBA", im.size, WHITE), im)
    im.transpose(Image.Transpose.ROTATE_270).save(os.path.join(out, f"Shop_bg_{s}.png"))


# ---------------------------------------------------------------- the girl and her cart

def girl_svg(hip_swing, bob, lift):
    """The girl pushing her cart, one walk frame.

    hip_swing: front/back leg angles in degrees (positive = forward);
    bob: body raised by this many pixels; lift: which foot leaves the floor.
    """
    H = GIRL_H

    def Y(y):  # picture y (up) -> svg y (down)
        return H - y

    cx = 316
    k = GIRL_SCALE
    group = (f'<g transform="translate({cx} {Y(FLOOR_Y)}) scale({k}) '
             f'translate({-cx} {-Y(FLOOR_Y)})">')

    def T(x, y):  # a point of the body group, as drawn
        return cx + (x - cx) * k, FLOOR_Y + (y - FLOOR_Y) * k

    leg_len = 112
    hip_y = FLOOR_Y + 20 + leg_len + bob
    body = []

    def leg(angle, lifted, shade):
        a = math.radians(angle)
        ax = cx + math.sin(a) * leg_len
        ay = hip_y - math.cos(a) * leg_len + (10 if lifted else 0)
        hx = cx
        sock_x = cx + math.sin(a) * (leg_len - 18)
        sock_y = hip_y - math.cos(a) * (leg_len - 18) + (10 if lifted else 0)
        fill = SKIN if not shade else "#f2c39f"
        parts = [f'<line x1="{hx}" y1="{Y(hip_y)}" x2="{ax}" y2="{Y(ay)}" stroke="{INK}" '
                 f'stroke-width="30" stroke-linecap="round"/>',
                 f'<line x1="{hx}" y1="{Y(hip_y)}" x2="{ax}" y2="{Y(ay)}" stroke="{fill}" '
                 f'stroke-width="20" stroke-linecap="round"/>',
                 f'<line x1="{sock_x}" y1="{Y(sock_y)}" x2="{ax}" y2="{Y(ay)}" stroke="#ffffff" '
                 f'stroke-width="20" stroke-linecap="round"/>']
        # sneaker, toe forward (to +x)
        sx, sy = ax - 14, ay - 12
        tilt = -12 if lifted else 0
        parts.append(
            f'<g transform="translate({sx} {Y(sy)}) rotate({tilt})">'
            f'<path d="M-8 -4 Q-8 -26 14 -26 Q30 -26 38 -14 Q52 -10 52 2 L52 6 L-8 6 Z" '
            f'fill="#ffffff" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'
            f'<path d="M-8 0 H52" stroke="{PINK}" stroke-width="5"/>'
            f'<path d="M16 -20 L22 -12 M24 -22 L30 -14" stroke="{DEEP_SKY}" stroke-width="3" '
            f'stroke-linecap="round"/></g>')
        return parts

    back_a, front_a = hip_swing
    # back leg, then front leg (front one drawn over)
    body.append(group)
    body += leg(back_a, lift == "back", True)
    body += leg(front_a, lift == "front", False)
    body.append("</g>")

    # back arm (behind the dress)
    sh_back = T(cx - 10, FLOOR_Y + 250 + bob)
    hand_back = (GRIP[0] - 14, GRIP[1] - 8)
    body.append(f'<path d="M{sh_back[0]} {Y(sh_back[1])} Q{(sh_back[0] + hand_back[0]) / 2} '
                f'{Y(sh_back[1] - 34)} {hand_back[0]} {Y(hand_back[1])}" stroke="{INK}" '
                f'stroke-width="26" fill="none" stroke-linecap="round"/>'
                f'<path d="M{sh_back[0]} {Y(sh_back[1])} Q{(sh_back[0] + hand_back[0]) / 2} '
                f'{Y(sh_back[1] - 34)} {hand_back[0]} {Y(hand_back[1])}" stroke="#f2c39f" '
                f'stroke-width="17" fill="none" stroke-linecap="round"/>'
                f'<circle cx="{hand_back[0]}" cy="{Y(hand_back[1])}" r="13" fill="#f2c39f" '
                f'stroke="{INK}" stroke-width="5"/>')

    # dress: A-line from the shoulders to the hem
    top = FLOOR_Y + 268 + bob
    hem = FLOOR_Y + 120 + bob
    body.append(group)
    dress = (f"M{cx - 46} {Y(top)} Q{cx} {Y(top + 10)} {cx + 46} {Y(top)} "
             f"L{cx + 92} {Y(hem + 6)} Q{cx + 96} {Y(hem - 6)} {cx + 84} {Y(hem - 10)} "
             f"Q{cx} {Y(hem - 22)} {cx - 84} {Y(hem - 10)} Q{cx - 96} {Y(hem - 6)} "
             f"{cx - 92} {Y(hem + 6)} Z")
    body.append(f'<g filter="url(#shadow)"><path d="{dress}" fill="{CORAL}" stroke="{INK}" '
                f'stroke-width="5" stroke-linejoin="round"/></g>')
    body.append(f'<path d="M{cx - 86} {Y(hem + 8)} Q{cx} {Y(hem - 8)} {cx + 86} {Y(hem + 8)}" '
                f'stroke="#ffffff" stroke-width="6" fill="none" opacity="0.85"/>')
    body.append(f'<path d="M{cx - 30} {Y(top - 20)} Q{cx - 40} {Y(hem + 60)} {cx - 62} {Y(hem + 20)}" '
                f'stroke="#ffffff" stroke-width="7" fill="none" opacity="0.3" stroke-linecap="round"/>')
    # pocket with a heart
    body.append(f'<path d="M{cx + 20} {Y(hem + 70)} c0 -10 14 -10 14 0 c0 -10 14 -10 14 0 '
                f'c0 10 -14 18 -14 22 c0 -4 -14 -12 -14 -22z" fill="{PINK}" stroke="{INK}" '
                f'stroke-width="3.5" stroke-linejoin="round"/>')
    # white collar
    body.append(f'<path d="M{cx - 40} {Y(top + 2)} Q{cx - 34} {Y(top - 30)} {cx - 4} {Y(top - 18)} '
                f'L{cx} {Y(top - 4)} L{cx + 4} {Y(top - 18)} Q{cx + 34} {Y(top - 30)} {cx + 40} '
                f'{Y(top + 2)} Z" fill="#ffffff" stroke="{INK}" stroke-width="4.5" '
                f'stroke-linejoin="round"/>')

    # front arm: puff sleeve, arm to the handle, hand on the grip
    body.append("</g>")
    sh = T(cx + 30, FLOOR_Y + 248 + bob)
    body.append(f'<path d="M{sh[0]} {Y(sh[1])} Q{(sh[0] + GRIP[0]) / 2} {Y(sh[1] - 30)} '
                f'{GRIP[0]} {Y(GRIP[1])}" stroke="{INK}" stroke-width="27" fill="none" '
                f'stroke-linecap="round"/>'
                f'<path d="M{sh[0]} {Y(sh[1])} Q{(sh[0] + GRIP[0]) / 2} {Y(sh[1] - 30)} '
                f'{GRIP[0]} {Y(GRIP[1])}" stroke="{SKIN}" stroke-width="18" fill="none" '
                f'stroke-linecap="round"/>')
    body.append(f'<circle cx="{sh[0] + 4}" cy="{Y(sh[1] + 4)}" r="{25 * k:.1f}" fill="{CORAL}" '
                f'stroke="{INK}" stroke-width="5"/>'
                f'<path d="M{sh[0] - 12} {Y(sh[1] + 18)} q12 -8 26 -2" stroke="#ffffff" '
                f'stroke-width="5" fill="none" opacity="0.45" stroke-linecap="round"/>')
    body.append(f'<circle cx="{GRIP[0]}" cy="{Y(GRIP[1])}" r="14" fill="{SKIN}" stroke="{INK}" '
                f'stroke-width="5"/>')

    # head
    hx, hy, r = cx + 6, FLOOR_Y + 352 + bob, 84
    sw = [4, -4][int(lift == "front")] if lift else 0
    body.append(group)
    pigtail = ("M-6 -10 C26 -22 56 8 54 52 C52 86 36 108 18 122 "
               "C22 94 12 58 -12 22 Z")
    for side in (-1, 1):
        px, py = hx + side * 70, hy + 46
        body.append(f'<g transform="translate({px} {Y(py)}) rotate({sw * side}) '
                    f'scale({side} 1)"><path d="{pigtail}" fill="{HAIR}" stroke="{INK}" '
                    f'stroke-width="5" stroke-linejoin="round"/>'
                    f'<path d="M22 20 C34 44 34 70 22 96" stroke="{HAIR_DARK}" stroke-width="4" '
                    f'fill="none" stroke-linecap="round"/></g>')
    body.append(f'<g filter="url(#shadow)"><circle cx="{hx}" cy="{Y(hy)}" r="{r}" fill="{SKIN}" '
                f'stroke="{INK}" stroke-width="5"/></g>')
    # hair cap with a side fringe, turned a little to the right
    body.append(f'<path d="M{hx - r - 2} {Y(hy + 8)} Q{hx - r} {Y(hy + r + 14)} {hx} {Y(hy + r + 6)} '
                f'Q{hx + r + 6} {Y(hy + r - 4)} {hx + r + 2} {Y(hy + 6)} '
                f'Q{hx + 60} {Y(hy + 34)} {hx + 20} {Y(hy + 36)} '
                f'Q{hx - 10} {Y(hy + 52)} {hx - 26} {Y(hy + 30)} '
                f'Q{hx - 56} {Y(hy + 40)} {hx - r - 2} {Y(hy + 8)} Z" '
                f'fill="{HAIR}" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>')
    body.append(f'<path d="M{hx - 40} {Y(hy + 70)} Q{hx} {Y(hy + 86)} {hx + 40} {Y(hy + 72)}" '
                f'stroke="#b57a45" stroke-width="7" fill="none" stroke-linecap="round"/>')
    # yellow ribbons where the pigtails start
    for side in (-1, 1):
        bx, by = hx + side * 72, hy + 44
        body.append(f'<g transform="translate({bx} {Y(by)}) rotate({side * 30})">'
                    f'<path d="M0 0 L-22 -14 Q-28 0 -22 14 Z M0 0 L22 -14 Q28 0 22 14 Z" '
                    f'fill="{SUN}" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>'
                    f'<circle r="8" fill="{SUN}" stroke="{INK}" stroke-width="4"/></g>')
    # face, looking a little to the right (where she is going)
    ex = hx + 12
    for dx in (-26, 26):
        body.append(f'<ellipse cx="{ex + dx}" cy="{Y(hy - 2)}" rx="12" ry="16" fill="{INK}"/>'
                    f'<circle cx="{ex + dx + 4}" cy="{Y(hy + 4)}" r="5" fill="#ffffff"/>'
                    f'<circle cx="{ex + dx - 4}" cy="{Y(hy - 8)}" r="2.5" fill="#ffffff"/>')
        body.append(f'<ellipse cx="{ex + dx * 1.35}" cy="{Y(hy - 30)}" rx="14" ry="9" '
                    f'fill="{PINK}" opacity="0.75"/>')
    body.append(f'<path d="M{ex - 16} {Y(hy - 34)} Q{ex} {Y(hy - 52)} {ex + 16} {Y(hy - 34)}" '
                f'stroke="{INK}" stroke-width="5" fill="#ff8a8a" stroke-linecap="round" '
                f'stroke-linejoin="round"/>')
    body.append(f'<path d="M{ex - 42} {Y(hy + 24)} q10 -8 22 -2 M{ex + 20} {Y(hy + 22)} q12 -6 22 2" '
                f'stroke="{INK}" stroke-width="4" fill="none" stroke-linecap="round"/>')
    body.append("</g>")
    return svg_doc(GIRL_W, GIRL_H, "".join(body))


# Walk frames: (back leg angle, front leg angle), body bob, lifted foot.
WALK = [
    ((-4, 6), 0, None),          # 1: standing
    ((-20, 22), -6, "back"),     # 2: front leg forward
    ((-2, 4), 3, "front"),       # 3: passing
    ((22, -20), -6, "front"),    # 4: back leg forward
    ((4, -2), 3, "back"),        # 5: passing
]


def cart_geometry():
    """Basket outline in cart picture pixels (svg y down)."""
    ox, oy = CART_POS[0] - CART_W / 2, CART_POS[1] - CART_H / 2

    def P(x, y):  # girl picture (y up) -> cart picture svg
        return x - ox, CART_H - (y - oy)
    return P


def cart_back_svg():
    P = cart_geometry()
    parts = []
    # chassis and wheels (drawn first, under the basket)
    for wx in (530, 676):
        x, y = P(wx, FLOOR_Y + 18)
        parts.append(f'<circle cx="{x}" cy="{y}" r="18" fill="{INK}"/>'
                     f'<circle cx="{x}" cy="{y}" r="7" fill="#cfd8e3"/>')
    a, b = P(520, 116), P(528, 80)
    c, d = P(684, 116), P(676, 80)
    e, f = P(500, 84), P(704, 84)
    for p, q in ((a, b), (c, d), (e, f)):
        parts.append(f'<line x1="{p[0]}" y1="{p[1]}" x2="{q[0]}" y2="{q[1]}" stroke="{INK}" '
                     f'stroke-width="14" stroke-linecap="round"/>'
                     f'<line x1="{p[0]}" y1="{p[1]}" x2="{q[0]}" y2="{q[1]}" stroke="{CART}" '
                     f'stroke-width="6" stroke-linecap="round"/>')
    # handle: from the basket's back corner to just short of her hand
    h0, h1 = P(496, 262), P(GRIP[0] + 14, GRIP[1] + 2)
    parts.append(f'<line x1="{h0[0]}" y1="{h0[1]}" x2="{h1[0]}" y2="{h1[1]}" stroke="{INK}" '
                 f'stroke-width="16" stroke-linecap="round"/>'
                 f'<line x1="{h0[0]}" y1="{h0[1]}" x2="{h1[0]}" y2="{h1[1]}" stroke="{CART}" '
                 f'stroke-width="7" stroke-linecap="round"/>')
    # back wall of the basket, seen through the front: a little higher than the front rim
    bl, br = P(492, 262), P(716, 262)
    fl, fr = P(512, 118), P(694, 118)
    wall = f"M{bl[0]} {bl[1]} L{br[0]} {br[1]} L{fr[0]} {fr[1]} L{fl[0]} {fl[1]} Z"
    parts.append(f'<path d="{wall}" fill="url(#wallfade)" stroke="{INK}" stroke-width="5" '
                 f'stroke-linejoin="round"/>')
    for i in range(1, 8):
        t = i / 8
        x0 = bl[0] + (br[0] - bl[0]) * t
        x1 = fl[0] + (fr[0] - fl[0]) * t
        parts.append(f'<line x1="{x0}" y1="{bl[1]}" x2="{x1}" y2="{fl[1]}" stroke="{CART_LIGHT}" '
                     f'stroke-width="3" opacity="0.8"/>')
    for i in range(1, 5):
        t = i / 5
        y = bl[1] + (fl[1] - bl[1]) * t
        xl = bl[0] + (fl[0] - bl[0]) * t
        xr = br[0] + (fr[0] - br[0]) * t
        parts.append(f'<line x1="{xl}" y1="{y}" x2="{xr}" y2="{y}" stroke="{CART_LIGHT}" '
                     f'stroke-width="3" opacity="0.8"/>')
    parts.append(f'<line x1="{bl[0]}" y1="{bl[1]}" x2="{br[0]}" y2="{br[1]}" stroke="{INK}" '
                 f'stroke-width="12" stroke-linecap="round"/>'
                 f'<line x1="{bl[0]}" y1="{bl[1]}" x2="{br[0]}" y2="{br[1]}" stroke="{CART_LIGHT}" '
                 f'stroke-width="5" stroke-linecap="round"/>')
    fade = ('<linearGradient id="wallfade" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="#1f6b2a" stop-opacity="0.6"/>'
            '<stop offset="1" stop-color="#1f6b2a" stop-opacity="0.3"/></linearGradient>')
    return svg_doc(CART_W, CART_H, "".join(parts), fade)


def cart_front_svg():
    P = cart_geometry()
    parts = []
    tl, tr = P(486, 242), P(714, 242)
    bl, br = P(508, 112), P(692, 112)
    face = f"M{tl[0]} {tl[1]} L{tr[0]} {tr[1]} L{br[0]} {br[1]} L{bl[0]} {bl[1]} Z"
    for i in range(1, 6):
        t = i / 6
        x0 = tl[0] + (tr[0] - tl[0]) * t
        x1 = bl[0] + (br[0] - bl[0]) * t
        parts.append(f'<line x1="{x0}" y1="{tl[1]}" x2="{x1}" y2="{bl[1]}" stroke="{INK}" '
                     f'stroke-width="7" stroke-linecap="round"/>'
                     f'<line x1="{x0}" y1="{tl[1]}" x2="{x1}" y2="{bl[1]}" stroke="{CART_LIGHT}" '
                     f'stroke-width="3" stroke-linecap="round"/>')
    for i in range(1, 3):
        t = i / 3
        y = tl[1] + (bl[1] - tl[1]) * t
        xl = tl[0] + (bl[0] - tl[0]) * t
        xr = tr[0] + (br[0] - tr[0]) * t
        parts.append(f'<line x1="{xl}" y1="{y}" x2="{xr}" y2="{y}" stroke="{INK}" '
                     f'stroke-width="7" stroke-linecap="round"/>'
                     f'<line x1="{xl}" y1="{y}" x2="{xr}" y2="{y}" stroke="{CART_LIGHT}" '
                     f'stroke-width="3" stroke-linecap="round"/>')
    parts.append(f'<path d="{face}" fill="none" stroke="{INK}" stroke-width="14" '
                 f'stroke-linejoin="round"/>'
                 f'<path d="{face}" fill="none" stroke="{CART}" stroke-width="6" '
                 f'stroke-linejoin="round"/>')
    # thick top rim with a highlight, and a coral badge with a heart
    parts.append(f'<line x1="{tl[0] - 4}" y1="{tl[1]}" x2="{tr[0] + 4}" y2="{tr[1]}" stroke="{INK}" '
                 f'stroke-width="20" stroke-linecap="round"/>'
                 f'<line x1="{tl[0] - 4}" y1="{tl[1]}" x2="{tr[0] + 4}" y2="{tr[1]}" '
                 f'stroke="{CART}" stroke-width="11" stroke-linecap="round"/>'
                 f'<line x1="{tl[0] + 6}" y1="{tl[1] - 2}" x2="{tr[0] - 6}" y2="{tr[1] - 2}" '
                 f'stroke="#ffffff" stroke-width="3" opacity="0.6" stroke-linecap="round"/>')
    return svg_doc(CART_W, CART_H, "".join(parts))


def make_girl(out):
    for i, (legs, bob, lift) in enumerate(WALK, 1):
        svg_png(girl_svg(legs, bob, lift), GIRL_W, GIRL_H).save(
            os.path.join(out, f"girl_anim_{i}.png"))
    svg_png(cart_back_svg(), CART_W, CART_H).save(os.path.join(out, "card.png"))
    svg_png(cart_front_svg(), CART_W, CART_H).save(os.path.join(out, "card_up.png"))


# ---------------------------------------------------------------- notice

def make_notice(out):
    notice_picture().save(os.path.join(out, "notice_1.png"))


def notice_picture(sign="$"):
    """The notice; `sign` on the little machine's note ("$" in the base and each language's)."""
    w, h = 420, 200
    atm_word = _("ATM")
    atm_size = 22 if L.current() == "en" else L.fit(atm_word, 64, 22)
    if atm_size < 12:  # a long word: the little machine goes without its sign
        atm_word = ""
        L.forget_last()
    atm = (f'<g transform="translate(14 52)" filter="url(#shadow)">'
           f'<rect x="0" y="0" width="96" height="134" rx="14" fill="{TEAL}" stroke="{INK}" '
           f'stroke-width="5"/>'
           f'<rect x="14" y="14" width="68" height="44" rx="6" fill="{SKY}" stroke="{INK}" '
           f'stroke-width="4"/>'
           f'<text x="48" y="45" font-family="{L.family()}" font-weight="bold" font-size="{atm_size}" '
           f'text-anchor="middle" fill="#ffffff">{esc(atm_word)}</text>'
           f'<rect x="18" y="70" width="60" height="10" rx="5" fill="{INK}"/>'
           f'<rect x="22" y="76" width="52" height="40" rx="4" fill="{GREEN}" stroke="{DARK_GREEN}" '
           f'stroke-width="3"/>'
           f'<text x="48" y="106" font-family="Quicksand" font-weight="bold" '
           f'font-size="{money_signs.sign_size(sign, 26, 44)}" '
           f'text-anchor="middle" fill="#ffffff">{esc(sign)}</text></g>')
    # TRANSLATORS: the shop's notice: a first line of 400 pixels at 40, then two lines
    # ("Get cash from" / "the ATM?") of 280 pixels at 36 beside a cash machine.
    line1 = _("Not enough money!")
    lines2 = [_("Get cash from"), _("the ATM?")]
    if L.current() == "en":
        s1 = 40
        while text_width(line1, s1) > w - 20:
            s1 -= 1
        s2 = 36
        while max(text_width(t, s2) for t in lines2) > w - 140:
            s2 -= 1
    else:
        s1 = L.fit(line1, w - 20, 40)
        s2 = min(L.fit(t, w - 140, 36) for t in lines2)

    def txt(x, y, size, t, anchor="middle"):
        L.check_drawn(t)
        return (f'<text x="{x}" y="{y}" font-family="{L.family()}" font-weight="bold" '
                f'font-size="{size}" text-anchor="{anchor}" fill="#ffffff" stroke="{INK}" '
                f'stroke-width="{size / 5.5:.1f}" stroke-linejoin="round" paint-order="stroke">'
                f'{esc(t)}</text>')
    tx = 124 + (w - 124) / 2
    body = (atm + txt(w / 2, 40, s1, line1)
            + txt(tx, 112, s2, lines2[0]) + txt(tx, 112 + s2 + 8, s2, lines2[1]))
    return svg_png(svg_doc(w, h, body), w, h)


def main(argv):
    out = argv[1] if len(argv) > 1 else "assets"
    os.makedirs(out, exist_ok=True)
    make_items(out)
    for s in range(1, 7):
        make_background(s, out)
    make_girl(out)
    make_notice(out)
    for tag in L.LANGS:
        L.use(tag)
        make_notice(L.out_dir(out))
        for s in range(1, 7):
            make_background(s, L.out_dir(out))
    L.use("en")
    L.write_fit_log(out, "gen_shop")
    # Each other currency's sign on the little machine, over the notice of any language.
    money_signs.write_money_layers(out, "notice_1.png", notice_picture,
                                   lambda img, folder, name: img.save(os.path.join(folder, name)))


if __name__ == "__main__":
    main(sys.argv)
