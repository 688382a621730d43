#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Draws the cash-machine level art.

Usage: /usr/bin/python3 tools/assets/gen_atm.py [OUTPUT_DIR]   (default: assets/)

Every picture is an SVG string rasterised with rsvg-convert, then finished with
Pillow (colour emoji, cut-outs).  Output is deterministic.

Coordinates: the full-screen picture is laid out in design units (768 x 1024,
origin bottom left, y up); `Y()` turns a design y into an SVG y.  Pieces that
are also drawn as separate sprites (card slot plate, printer slot plate) are
drawn by one function in their own local frame, so the background and the
sprite match pixel for pixel.
"""

import io
import os
import subprocess
import sys

from PIL import Image, ImageDraw, ImageFont

import lang_words as L
import money_signs
from lang_words import _
from money_signs import CURRENCY_SIGNS, sign_size
from tavrin_mark import piggy_coin

W, H = 768, 1024
INK = "#3b2a4a"
SKY = "#6ec6ff"
DEEP_SKY = "#3a8dde"
GRASS = "#7ed957"
SUN = "#ffd23f"
ORANGE = "#ff9f43"
CORAL = "#ff6b6b"
PINK = "#ff8fc7"
PURPLE = "#a66cff"
TEAL = "#2ec4b6"
CREAM = "#fff4d6"
WHITE = "#ffffff"
MONEY = "#4caf50"
MONEY_DARK = "#2e7d32"
GLASS_TOP = "#24406f"
GLASS_BOTTOM = "#162846"
BOARD = "#161c33"
FONT = "font-family=\"Quicksand, Comfortaa, sans-serif\" font-weight=\"700\""
EMOJI_FONT = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"

# Layout, design units.  The label positions of the level decide these.
DISPLAY_BEZEL = (80, 456, 526, 770)    # x0, y0, x1, y1
DISPLAY_GLASS = (96, 470, 510, 754)
BOARD_FRAME = (120, 872, 490, 1014)
BOARD_SCREEN = (133, 884, 477, 1002)
BODY = (60, 46, 756, 862)
SIDE_PANEL = (572, 440, 748, 790)
CARD_PLATE = (585, 546, 735, 584)      # slot line at its bottom edge, y 546..556
CARD_PART_POS = (385, 468)
CARD_PART_SIZE = (720, 270)
PRINTER_PLATE_POS = (668, 741)
PRINTER_PLATE_SIZE = (150, 80)         # y 701..781, slot line at its bottom
CASH_PLATE = (170, 340, 430, 402)      # notes hang from its bottom edge (y 340)
NOTE_POS = (300, 285)
NOTE_SIZE = (200, 110)
KEYPAD_PLATE = (198, 140, 402, 258)


def Y(y):
    return H - y


def svg_doc(w, h, body, defs=""):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}"><defs>{defs}</defs>{body}</svg>')


def render(svg, w, h):
    png = subprocess.run(["rsvg-convert", "-w", str(w), "-h", str(h), "-f", "png"],
                         input=svg.encode("utf-8"), stdout=subprocess.PIPE,
                         check=True).stdout
    img = Image.open(io.BytesIO(png)).convert("RGBA")
    if img.size != (w, h):
        raise RuntimeError(f"rsvg-convert gave {img.size}, wanted {(w, h)}")
    return img


def shadow_filter(fid, blur=4, dx=3, dy=5, alpha=0.35):
    return (f'<filter id="{fid}" x="-20%" y="-20%" width="140%" height="150%">'
            f'<feGaussianBlur in="SourceAlpha" stdDeviation="{blur}"/>'
            f'<feOffset dx="{dx}" dy="{dy}"/>'
            f'<feComponentTransfer><feFuncA type="linear" slope="{alpha}"/>'
            f'</feComponentTransfer>'
            f'<feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge></filter>')


def vgrad(gid, top, bottom):
    return (f'<linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="1">'
            f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/>'
            f'</linearGradient>')


def rect_d(box, r, extra=""):
    """A rounded rectangle from a design box (x0, y0, x1, y1)."""
    x0, y0, x1, y1 = box
    return (f'<rect x="{x0}" y="{Y(y1)}" width="{x1 - x0}" height="{y1 - y0}" '
            f'rx="{r}" {extra}/>')


def text(x, y, s, size, fill=WHITE, stroke=None, sw=0, anchor="middle", extra=""):
    L.check_drawn(s)
    st = ""
    if stroke:
        st = (f' stroke="{stroke}" stroke-width="{sw}" stroke-linejoin="round" '
              f'paint-order="stroke"')
    font = FONT if L.current() == "en" else f'font-family="{L.family()}" font-weight="700"'
    return (f'<text x="{x}" y="{y}" {font} font-size="{size}" fill="{fill}" '
            f'text-anchor="{anchor}"{st} {extra}>{s}</text>')


def save(img, out_dir, name):
    path = os.path.join(out_dir, name)
    img.save(path, format="PNG", optimize=False, compress_level=9)
    return path


def emoji(char, size):
    """One colour emoji, rendered at the font's only bitmap size and scaled."""
    font = ImageFont.truetype(EMOJI_FONT, 109)
    canvas = Image.new("RGBA", (160, 160), (0, 0, 0, 0))
    ImageDraw.Draw(canvas).text((10, 10), char, font=font, embedded_color=True)
    box = canvas.getbbox()
    glyph = canvas.crop(box)
    scale = size / max(glyph.size)
    return glyph.resize((max(1, round(glyph.width * scale)),
                         max(1, round(glyph.height * scale))), Image.LANCZOS)


# ---------------------------------------------------------------------------
# Pieces shared by the background and the sprites drawn over the cards/receipts


def card_plate_svg():
    """The card slot's front plate in its own frame: (0,0) top left, 150 x 38.

    The slot line is the plate's bottom edge: a card whose top lies above it
    is hidden by the plate."""
    w = CARD_PLATE[2] - CARD_PLATE[0]
    h = CARD_PLATE[3] - CARD_PLATE[1]
    return (
        f'<rect x="2.5" y="2.5" width="{w - 5}" height="{h - 5}" rx="12" fill="url(#cpg)" '
        f'stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'
        f'<rect x="8" y="6" width="{w - 16}" height="7" rx="3.5" fill="#ffffff" opacity="0.45"/>'
        # the slot itself along the bottom edge
        f'<rect x="8" y="{h - 14}" width="{w - 16}" height="11" rx="5.5" fill="#1a1226"/>'
        # card icon and green light
        f'<rect x="14" y="9" width="22" height="15" rx="3" fill="{WHITE}" stroke="{INK}" '
        f'stroke-width="2.5"/><rect x="17" y="13" width="6" height="5" rx="1" fill="{SUN}"/>'
        f'<circle cx="{w - 22}" cy="16" r="6" fill="{GRASS}" stroke="{INK}" stroke-width="2.5"/>'
        f'<circle cx="{w - 24}" cy="14" r="2" fill="#ffffff" opacity="0.8"/>'
    )


def card_plate_defs():
    return vgrad("cpg", "#ffb86b", ORANGE)


# The sign on the money drawn: "$" in the base pictures and each language's, each currency's own
# in assets/currency/CODE/ (its notes, and money layers over the pictures that show a sign).
SIGN = "$"


def with_sign(sign, draw):
    """draw() with the money's sign `sign`."""
    global SIGN
    SIGN = sign
    L.allow(sign)
    try:
        return draw()
    finally:
        SIGN = "$"


def printer_plate_svg():
    """The printer slot's plate in its own frame: 150 x 80, slot along the bottom."""
    w, h = PRINTER_PLATE_SIZE
    return (
        f'<rect x="2.5" y="2.5" width="{w - 5}" height="{h - 5}" rx="14" fill="url(#ppg)" '
        f'stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'
        f'<rect x="9" y="7" width="{w - 18}" height="10" rx="5" fill="#ffffff" opacity="0.4"/>'
        # TRANSLATORS: the label of the cash machine's receipt slot; 110 pixels at 19.
        + text(w / 2 + 12, 42, _("RECEIPT"), fitted(_("RECEIPT"), 110, 19), WHITE, INK, 4)
        # a little receipt icon
        + f'<path d="M14 25 h18 v22 l-3 -3 l-3 3 l-3 -3 l-3 3 l-3 -3 l-3 3 z" fill="{WHITE}" '
        f'stroke="{INK}" stroke-width="2.5" stroke-linejoin="round"/>'
        f'<path d="M18 31 h10 M18 36 h10" stroke="{INK}" stroke-width="2" stroke-linecap="round"/>'
        # the slot: the paper comes out of the plate's bottom edge
        f'<rect x="7" y="{h - 21}" width="{w - 14}" height="12" rx="6" fill="#1a1226"/>'
        f'<rect x="2.5" y="{h - 10}" width="{w - 5}" height="7.5" rx="3.5" fill="#1f9d92" '
        f'stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'
    )


def printer_plate_defs():
    return vgrad("ppg", "#5fe0d4", TEAL)


def cash_plate_svg():
    """The cash slot plate in design placement (part of the background only)."""
    x0, y0, x1, y1 = CASH_PLATE
    w = x1 - x0
    return (
        rect_d(CASH_PLATE, 16, f'fill="url(#cash)" stroke="{INK}" stroke-width="5" '
               f'stroke-linejoin="round"')
        + f'<rect x="{x0 + 10}" y="{Y(y1) + 6}" width="{w - 20}" height="9" rx="4.5" '
        f'fill="#ffffff" opacity="0.4"/>'
        # TRANSLATORS: the label of the cash machine's cash slot; 150 pixels at 24.
        + text(x0 + w / 2 + 18 if L.current() == "en" else x0 + 169, Y(y1) + 36, _("CASH"),
               fitted(_("CASH"), 150, 24), WHITE, INK, 5)
        # small note icon
        + f'<rect x="{x0 + 44}" y="{Y(y1) + 16}" width="36" height="22" rx="4" fill="{MONEY}" '
        f'stroke="{INK}" stroke-width="3"/>'
        + text(x0 + 62, Y(y1) + 34, SIGN, sign_size(SIGN, 18, 24), WHITE)
        # slot along the bottom edge: notes hang from y 340
        + f'<rect x="{x0 + 8}" y="{Y(y0) - 16}" width="{w - 16}" height="13" rx="6.5" '
        f'fill="#1a1226"/>'
    )


# ---------------------------------------------------------------------------
# Full-screen machine picture


def keypad_picture_svg():
    x0, y0, x1, y1 = KEYPAD_PLATE
    parts = [rect_d(KEYPAD_PLATE, 16, f'fill="url(#kpg)" stroke="{INK}" stroke-width="5" '
                    f'stroke-linejoin="round"')]
    parts.append(f'<rect x="{x0 + 10}" y="{Y(y1) + 6}" width="{x1 - x0 - 20}" height="8" '
                 f'rx="4" fill="#ffffff" opacity="0.6"/>')
    # 3 x 4 digit keys and a column of coloured function keys
    key_w, key_h, gap_x, gap_y = 34, 18, 8, 6
    left = 214
    top = Y(244)
    labels = [["1", "2", "3"], ["4", "5", "6"], ["7", "8", "9"], ["*", "0", "#"]]
    for r in range(4):
        for c in range(3):
            kx = left + c * (key_w + gap_x)
            ky = top + r * (key_h + gap_y)
            parts.append(f'<rect x="{kx}" y="{ky}" width="{key_w}" height="{key_h}" rx="5" '
                         f'fill="{WHITE}" stroke="{INK}" stroke-width="2.5"/>')
            parts.append(text(kx + key_w / 2, ky + 14, labels[r][c], 14, INK))
    fx = left + 3 * (key_w + gap_x) + 4
    for r, col in enumerate([CORAL, SUN, "#cfd8e3", GRASS]):
        ky = top + r * (key_h + gap_y)
        parts.append(f'<rect x="{fx}" y="{ky}" width="{key_w + 8}" height="{key_h}" rx="5" '
                     f'fill="{col}" stroke="{INK}" stroke-width="2.5"/>')
    return "".join(parts)


def board_svg():
    parts = [
        # posts holding the board on the machine
        f'<rect x="166" y="{Y(880)}" width="16" height="{880 - 856}" fill="#9aa7b8" '
        f'stroke="{INK}" stroke-width="4"/>',
        f'<rect x="428" y="{Y(880)}" width="16" height="{880 - 856}" fill="#9aa7b8" '
        f'stroke="{INK}" stroke-width="4"/>',
        rect_d(BOARD_FRAME, 22, f'fill="url(#boardf)" stroke="{INK}" stroke-width="6" '
               f'stroke-linejoin="round" filter="url(#sh)"'),
        rect_d(BOARD_SCREEN, 14, f'fill="{BOARD}" stroke="{INK}" stroke-width="3"'),
    ]
    # bolts on the frame
    for bx, by in [(127, 1007), (483, 1007), (127, 879), (483, 879)]:
        parts.append(f'<circle cx="{bx}" cy="{Y(by)}" r="3.5" fill="#e0a800" stroke="{INK}" '
                     f'stroke-width="2"/>')
    return "".join(parts)


def wall_svg():
    parts = [f'<rect x="0" y="0" width="{W}" height="{H}" fill="url(#wall)"/>']
    # soft wallpaper stripes
    for i in range(0, W + 1, 64):
        parts.append(f'<rect x="{i}" y="0" width="24" height="{Y(70)}" fill="#ffffff" '
                     f'opacity="0.12"/>')
    # skirting board and floor
    parts.append(f'<rect x="0" y="{Y(80)}" width="{W}" height="14" fill="{CREAM}" '
                 f'stroke="{INK}" stroke-width="4"/>')
    parts.append(f'<rect x="0" y="{Y(66)}" width="{W}" height="66" fill="#f2d9a6"/>')
    for i in range(-40, W + 80, 80):
        parts.append(f'<path d="M{i} {Y(66)} L{i - 30} {H}" stroke="#dcbf87" '
                     f'stroke-width="3"/>')
    parts.append(f'<path d="M0 {Y(34)} H{W}" stroke="#dcbf87" stroke-width="3"/>')
    # coins on the wall (top right), away from the balance board
    for cx, cy, r in [(610, 950, 40), (700, 985, 22), (690, 905, 18)]:
        parts.append(f'<circle cx="{cx}" cy="{Y(cy)}" r="{r}" fill="{SUN}" stroke="{INK}" '
                     f'stroke-width="5" filter="url(#shs)"/>')
        parts.append(f'<circle cx="{cx}" cy="{Y(cy)}" r="{r * 0.72:.1f}" fill="none" '
                     f'stroke="#e0a800" stroke-width="3"/>')
        parts.append(text(cx, Y(cy) + r * 0.42, SIGN, sign_size(SIGN, round(r * 1.15), r * 1.3), "#c98a00"))
    # sparkles around the coins
    for sx, sy in [(536, 905), (520, 990), (745, 940)]:
        parts.append(f'<path d="M{sx} {Y(sy) - 10} L{sx + 3} {Y(sy) - 3} L{sx + 10} {Y(sy)} '
                     f'L{sx + 3} {Y(sy) + 3} L{sx} {Y(sy) + 10} L{sx - 3} {Y(sy) + 3} '
                     f'L{sx - 10} {Y(sy)} L{sx - 3} {Y(sy) - 3} Z" fill="#ffffff" '
                     f'opacity="0.9"/>')
    return "".join(parts)


def machine_svg():
    x0, y0, x1, y1 = BODY
    parts = [
        # plinth
        f'<rect x="{x0 + 14}" y="{Y(y0 + 6)}" width="{x1 - x0 - 28}" height="{y0 - 14}" rx="10" '
        f'fill="#2a5f9e" stroke="{INK}" stroke-width="5"/>',
        rect_d(BODY, 38, f'fill="url(#body)" stroke="{INK}" stroke-width="6" '
               f'stroke-linejoin="round" filter="url(#sh)"'),
        # highlight band on top and darker edge at the bottom
        f'<rect x="{x0 + 18}" y="{Y(y1) + 10}" width="{x1 - x0 - 36}" height="14" rx="7" '
        f'fill="#ffffff" opacity="0.35"/>',
        f'<rect x="{x0 + 20}" y="{Y(y0) - 26}" width="{x1 - x0 - 40}" height="14" rx="7" '
        f'fill="#1f5ea8" opacity="0.6"/>',
        # name band
        rect_d((86, 784, 730, 848), 24, f'fill="url(#band)" stroke="{INK}" stroke-width="5" '
               f'stroke-linejoin="round"'),
        f'<rect x="102" y="{Y(848) + 7}" width="612" height="9" rx="4.5" fill="#ffffff" '
        f'opacity="0.35"/>',
        # TRANSLATORS: the bank's name on the cash machine: "TAVRIN" is its name and stays
        # in Latin capitals in every script (as on the title), "BANK" and the order as banks
        # there write their names, capitals where the script has them. 480 pixels at 42.
        text(420, Y(816) + 15, _("TAVRIN BANK"), fitted(_("TAVRIN BANK"), 480, 42), WHITE, INK, 7),
        f'<circle cx="148" cy="{Y(816)}" r="22" fill="{SUN}" stroke="{INK}" stroke-width="4"/>',
        text(148, Y(816) + 10, SIGN, sign_size(SIGN, 28, 34), "#c98a00"),
        f'<circle cx="692" cy="{Y(816)}" r="9" fill="{SUN}" stroke="{INK}" stroke-width="3"/>',
        # side panel holding the printer and the card slot
        rect_d(SIDE_PANEL, 22, f'fill="url(#side)" stroke="{INK}" stroke-width="5" '
               f'stroke-linejoin="round"'),
    ]
    # display
    parts.append(rect_d(DISPLAY_BEZEL, 30, f'fill="url(#bezel)" stroke="{INK}" '
                        f'stroke-width="6" stroke-linejoin="round"'))
    parts.append(rect_d(DISPLAY_GLASS, 18, f'fill="url(#glass)" stroke="{INK}" '
                        f'stroke-width="4"'))
    gx0, gy0, gx1, gy1 = DISPLAY_GLASS
    # a faint sheen in the top right corner, clear of the text rows' contrast
    parts.append(f'<path d="M{gx1 - 120} {Y(gy1) + 4} L{gx1 - 70} {Y(gy1) + 4} '
                 f'L{gx1 - 150} {Y(gy1) + 84} L{gx1 - 200} {Y(gy1) + 84} Z" fill="#ffffff" '
                 f'opacity="0.05"/>')
    parts.append(f'<rect x="{gx0 + 6}" y="{Y(gy1) + 6}" width="{gx1 - gx0 - 12}" '
                 f'height="{gy1 - gy0 - 12}" rx="13" fill="none" stroke="#4f7fc4" '
                 f'stroke-width="2" opacity="0.6"/>')
    # bezel screws
    bx0, _top, bx1, _bottom = DISPLAY_BEZEL
    for sx, sy in [(bx0 + 11, 762), (bx1 - 11, 762), (bx0 + 11, 464), (bx1 - 11, 464)]:
        parts.append(f'<circle cx="{sx}" cy="{Y(sy)}" r="3" fill="#7d8aa0"/>')

    # ledge under the display
    parts.append(rect_d((DISPLAY_BEZEL[0], 412, DISPLAY_BEZEL[2], 440), 12, f'fill="#2f74c4" stroke="{INK}" '
                        f'stroke-width="5"'))
    for i in range(8):
        parts.append(f'<circle cx="{170 + i * 38}" cy="{Y(426)}" r="4" fill="{INK}" '
                     f'opacity="0.55"/>')

    # cash slot and keypad
    parts.append(cash_plate_svg())
    parts.append(keypad_picture_svg())
    # TRANSLATORS: under the keypad picture of the cash machine; 120 pixels at 20.
    parts.append(text(300, Y(118), _("PIN"), fitted(_("PIN"), 120, 20), WHITE, INK, 5))

    # lower right: friendly bank badge
    parts.append(f'<circle cx="630" cy="{Y(270)}" r="74" fill="{CREAM}" stroke="{INK}" '
                 f'stroke-width="5" filter="url(#shs)"/>')
    parts.append(f'<circle cx="630" cy="{Y(270)}" r="58" fill="{SUN}" stroke="{INK}" '
                 f'stroke-width="4"/>')
    parts.append(f'<circle cx="630" cy="{Y(270)}" r="46" fill="none" stroke="#e0a800" '
                 f'stroke-width="4"/>')
    parts.append(text(630, Y(270) + 28, SIGN, sign_size(SIGN, 80, 84), "#c98a00"))
    # TRANSLATORS: under the coin of the cash machine: open all day and night, as short as
    # the banks there write it; 170 pixels at 26.
    parts.append(text(630, Y(172), _("24 h"), fitted(_("24 h"), 170, 26), WHITE, INK, 5))
    # lower left and right trims
    parts.append(rect_d((452, 96, 540, 380), 18, f'fill="#2f74c4" stroke="{INK}" '
                        f'stroke-width="4" opacity="0.9"'))
    for i in range(6):
        parts.append(f'<rect x="466" y="{Y(360 - i * 44)}" width="60" height="10" rx="5" '
                     f'fill="{INK}" opacity="0.45"/>')
    parts.append(rect_d((86, 96, 176, 380), 18, f'fill="#2f74c4" stroke="{INK}" '
                        f'stroke-width="4" opacity="0.9"'))
    for i in range(6):
        parts.append(f'<rect x="100" y="{Y(360 - i * 44)}" width="62" height="10" rx="5" '
                     f'fill="{INK}" opacity="0.45"/>')

    # plates drawn again as sprites over the cards and receipts
    px = PRINTER_PLATE_POS[0] - PRINTER_PLATE_SIZE[0] / 2
    py = Y(PRINTER_PLATE_POS[1] + PRINTER_PLATE_SIZE[1] / 2)
    parts.append(f'<g transform="translate({px} {py})">{printer_plate_svg()}</g>')
    parts.append(f'<g transform="translate({CARD_PLATE[0]} {Y(CARD_PLATE[3])})">'
                 f'{card_plate_svg()}</g>')
    return "".join(parts)


def level_3_atm():
    defs = (vgrad("wall", "#9bd8ff", SKY)
            + vgrad("body", "#5aa8ee", DEEP_SKY)
            + vgrad("band", "#bb8cff", PURPLE)
            + vgrad("side", "#fffaf0", "#ffe9b8")
            + vgrad("bezel", "#cfd8e3", "#9aa7b8")
            + vgrad("glass", GLASS_TOP, GLASS_BOTTOM)
            + vgrad("boardf", "#ffe27a", SUN)
            + vgrad("cash", "#ff9b9b", CORAL)
            + vgrad("kpg", "#eef2f7", "#c3ccd8")
            + card_plate_defs() + printer_plate_defs()
            + shadow_filter("sh", 6, 4, 7, 0.35) + shadow_filter("shs", 3, 2, 4, 0.3))
    body = wall_svg() + machine_svg() + board_svg()
    img = render(svg_doc(W, H, body, defs), W, H)
    bg = Image.new("RGBA", (W, H), (0, 0, 0, 255))
    bg.alpha_composite(img)
    return bg


# ---------------------------------------------------------------------------
# Sprites


def card_face_svg(w, h):
    """The child's bank card: pink/coral card, stripe, chip, bank name, number
    dots and the card mark.  Its top fifth goes under the slot plate, so it
    carries no detail."""
    return (
        f'<rect x="3" y="3" width="{w - 6}" height="{h - 6}" rx="12" fill="url(#cardg)" '
        f'stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'
        f'<rect x="3" y="{h * 0.22:.1f}" width="{w - 6}" height="{h * 0.11:.1f}" '
        f'fill="{PURPLE}" opacity="0.85"/>'
        f'<rect x="14" y="{h * 0.42:.1f}" width="{w * 0.2:.1f}" height="{h * 0.24:.1f}" rx="4" '
        f'fill="{SUN}" stroke="{INK}" stroke-width="2.5"/>'
        f'<path d="M14 {h * 0.54:.1f} h{w * 0.2:.1f} M{14 + w * 0.1:.1f} {h * 0.42:.1f} '
        f'v{h * 0.24:.1f}" stroke="{INK}" stroke-width="1.5"/>'
        + text(w - 12, h * 0.62, "TAVRIN", round(h * 0.22), WHITE, INK, 4, anchor="end")
        + "".join(f'<circle cx="{w * 0.2 + i * w * 0.1:.1f}" cy="{h * 0.82:.1f}" r="3.2" '
                  f'fill="{WHITE}" stroke="{INK}" stroke-width="1.2"/>' for i in range(6))
        + piggy_coin(w - 19, h * 0.8, h * 0.115, sw=1.6, outline=INK)
    )


def card_defs():
    return vgrad("cardg", PINK, CORAL)


def card_outside():
    w, h = 130, 84
    svg = svg_doc(w, h, card_face_svg(w, h), card_defs())
    return render(svg, w, h)


def card_in_slot():
    w, h = 120, 76
    svg = svg_doc(w, h, card_face_svg(w, h), card_defs())
    return render(svg, w, h)


def card_part():
    """Transparent canvas with only the card slot plate, placed so that the
    sprite at its position covers exactly the plate of the background."""
    cw, ch = CARD_PART_SIZE
    left = CARD_PART_POS[0] - cw / 2
    top = CARD_PART_POS[1] + ch / 2          # design y of the canvas top
    px = CARD_PLATE[0] - left
    py = top - CARD_PLATE[3]
    body = f'<g transform="translate({px} {py})">{card_plate_svg()}</g>'
    return render(svg_doc(cw, ch, body, card_plate_defs()), cw, ch)


def receipt_part():
    w, h = PRINTER_PLATE_SIZE
    return render(svg_doc(w, h, printer_plate_svg(), printer_plate_defs()), w, h)


def receipt_strip():
    """The paper tab at the printer: 130 x 60, top anchored at (668, 752).

    Under the plate (bottom edge y 701) at first only its lower 9 px show;
    after sliding down 48 units most of it hangs out."""
    w, h = 130, 60
    zig = " ".join(f"L{x} {h - 3 - (4 if (x // 10) % 2 else 0)}" for x in range(124, 5, -10))
    body = (
        f'<path d="M5 0 H125 V{h - 3} {zig} L5 {h - 3} Z" fill="{WHITE}" stroke="{INK}" '
        f'stroke-width="4" stroke-linejoin="round"/>'
        f'<path d="M20 {h - 28} H110 M20 {h - 18} H86" stroke="#b9b2c4" stroke-width="4" '
        f'stroke-linecap="round"/>'
    )
    return render(svg_doc(w, h, body), w, h)


def fitted(word, max_w, size):
    """The size a translated word is drawn at (English as drawn before)."""
    return size if L.current() == "en" else L.fit(word, max_w, size)


def receipt_sheet():
    """The printed receipt at (670, 675): 130 x 180.  Its top 64 px lie under the
    printer plate, so the printing starts below that."""
    w, h = 130, 180
    teeth = " ".join(f"L{x} {h - 4 - (8 if (x // 10) % 2 else 0)}" for x in range(125, 4, -10))
    # Its line reads the language's way: the label first (at the left, or at the right in a
    # language read right to left), the money at the other end.
    rtl = L.rtl()
    label_x, label_anchor, sign_x, sign_anchor = (114, "end", 16, "start") if rtl else (16, "start", 114, "end")
    bar = "M50 138 H114" if rtl else "M16 138 H80"
    body = (
        f'<g filter="url(#rs)"><path d="M5 0 H125 V{h - 4} {teeth} L5 {h - 4} Z" fill="{WHITE}" '
        f'stroke="{INK}" stroke-width="4" stroke-linejoin="round"/></g>'
        # TRANSLATORS: the bank's name at the top of the printed receipt; 104 pixels at 16.
        + text(65, 84, _("TAVRIN BANK"), fitted(_("TAVRIN BANK"), 104, 16), INK)
        # TRANSLATORS: the printed receipt's heading; 110 pixels at 14.
        + text(65, 102, _("RECEIPT"), fitted(_("RECEIPT"), 110, 14), "#7a6a8a")
        + '<path d="M14 111 H116" stroke="#b9b2c4" stroke-width="2" stroke-dasharray="4 3"/>'
        # TRANSLATORS: a line of the receipt: the money paid out; 76 pixels at 13.
        + text(label_x, 128, _("CASH"), fitted(_("CASH"), 76, 13), INK, anchor=label_anchor)
        + text(sign_x, 128, SIGN, sign_size(SIGN, 13, 20), MONEY_DARK, anchor=sign_anchor)
        + f'<path d="{bar}" stroke="#b9b2c4" stroke-width="3" stroke-linecap="round"/>'
        + '<path d="M14 146 H116" stroke="#b9b2c4" stroke-width="2" stroke-dasharray="4 3"/>'
        # TRANSLATORS: the receipt's last line; 110 pixels at 14.
        + text(65, 162, _("THANK YOU"), fitted(_("THANK YOU"), 110, 14), CORAL)
    )
    defs = shadow_filter("rs", 2, 1, 2, 0.25)
    return render(svg_doc(w, h, body, defs), w, h)


def note_svg(w, h):
    """One green 100 note in a w x h frame."""
    return (
        f'<rect x="2.5" y="2.5" width="{w - 5}" height="{h - 5}" rx="10" fill="url(#ng)" '
        f'stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'
        f'<rect x="11" y="10" width="{w - 22}" height="{h - 20}" rx="7" fill="none" '
        f'stroke="{MONEY_DARK}" stroke-width="3"/>'
        f'<ellipse cx="{w / 2}" cy="{h / 2}" rx="{h * 0.36:.1f}" ry="{h * 0.36:.1f}" '
        f'fill="#a5e3a8" stroke="{MONEY_DARK}" stroke-width="3"/>'
        + text(w / 2, h / 2 + h * 0.21, SIGN, sign_size(SIGN, round(h * 0.62), h * 0.6), MONEY_DARK)
        + text(30, 36, "100", 22, WHITE, MONEY_DARK, 4)
        + text(w - 30, h - 18, "100", 22, WHITE, MONEY_DARK, 4)
        + text(w - 30, 36, SIGN, sign_size(SIGN, 20, 30), "#a5e3a8")
        + text(30, h - 18, SIGN, sign_size(SIGN, 20, 30), "#a5e3a8")
    )


def note_frames():
    """Five frames of one note sliding down out of the cash slot (canvas top =
    the slot's bottom edge).  Frame 1 shows a sliver, frame 5 the whole note."""
    cw, ch = NOTE_SIZE
    nw, nh = 188, 104
    shown = [14, 36, 60, 84, nh]
    frames = []
    for k, vis in enumerate(shown):
        dy = vis - nh            # note's top in canvas coordinates (<= 0)
        nx = (cw - nw) / 2
        body = (
            f'<clipPath id="c"><rect x="0" y="0" width="{cw}" height="{ch}"/></clipPath>'
            f'<g clip-path="url(#c)"><g transform="translate({nx} {dy})">{note_svg(nw, nh)}'
            f'</g></g>'
            # shade where the note leaves the slot
            f'<rect x="{nx + 3}" y="0" width="{nw - 6}" height="{min(8, vis)}" '
            f'fill="url(#slotshade)"/>'
        )
        defs = (vgrad("ng", "#6fd58a", MONEY)
                + '<linearGradient id="slotshade" x1="0" y1="0" x2="0" y2="1">'
                  '<stop offset="0" stop-color="#1a1226" stop-opacity="0.55"/>'
                  '<stop offset="1" stop-color="#1a1226" stop-opacity="0"/></linearGradient>')
        frames.append(render(svg_doc(cw, ch, body, defs), cw, ch))
    return frames


def arrow():
    """A big arrow pointing up (rotation 0): beside the card it says 'push the
    card up into the slot'; turned by 180 degrees it points down at the keypad."""
    w = h = 90
    body = (
        '<g filter="url(#ash)">'
        f'<path d="M45 5 L82 46 L60 46 L60 82 Q60 86 56 86 L34 86 Q30 86 30 82 L30 46 '
        f'L8 46 Z" fill="url(#ag)" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'
        '</g>'
        f'<path d="M45 15 L66 39" stroke="#ffffff" stroke-width="5" stroke-linecap="round" '
        f'opacity="0.7"/>'
        f'<path d="M38 52 V76" stroke="#ffffff" stroke-width="5" stroke-linecap="round" '
        f'opacity="0.55"/>'
    )
    defs = (vgrad("ag", SUN, ORANGE) + shadow_filter("ash", 2, 1, 2, 0.3))
    return render(svg_doc(w, h, body, defs), w, h)


def notice_message():
    """The notice text picture: 440 x 200, white words with a dark outline and a
    shopping bag, readable on any panel colour."""
    w, h = 440, 200
    # TRANSLATORS: the cash machine's notice in three lines ("You have lots" / "of money!" /
    # "Go shopping?") beside a shopping bag; each line at most 290 pixels at 40.
    lines = [_("You have lots"), _("of money!"), _("Go shopping?")]
    size = 40 if L.current() == "en" else min(L.fit(t, 290, 40) for t in lines)
    body = (
        text(288, 56, lines[0], size, WHITE, INK, 9)
        + text(270, 112, lines[1], size, WHITE, INK, 9)
        + text(288, 176, lines[2], size, SUN, INK, 9)
    )
    img = render(svg_doc(w, h, body), w, h)
    bag = emoji("\U0001F6CD", 124)
    img.alpha_composite(bag, (6, (h - bag.height) // 2))
    money = emoji("\U0001F4B0", 46)
    img.alpha_composite(money, (378, 70))
    return img


def main(argv):
    out_dir = argv[1] if len(argv) > 1 else "assets"
    os.makedirs(out_dir, exist_ok=True)
    save(level_3_atm(), out_dir, "level_3_atm.png")
    save(card_outside(), out_dir, "1_card.png")
    save(card_in_slot(), out_dir, "2_card.png")
    save(card_part(), out_dir, "card_part.png")
    save(receipt_strip(), out_dir, "1_recipt.png")
    save(receipt_part(), out_dir, "Resipat_part.png")
    save(receipt_sheet(), out_dir, "2_recipt.png")
    for i, frame in enumerate(note_frames(), start=1):
        save(frame, out_dir, f"Doller_note_{i}.png")
    save(arrow(), out_dir, "earrow_1.png")
    save(notice_message(), out_dir, "notice_2.png")
    # The words once more in every other language; the notes in every currency, and the money
    # layers that put each currency's sign on the machine and the receipt of any language.
    for tag in L.LANGS:
        L.use(tag)
        save(level_3_atm(), L.out_dir(out_dir), "level_3_atm.png")
        save(receipt_part(), L.out_dir(out_dir), "Resipat_part.png")
        save(notice_message(), L.out_dir(out_dir), "notice_2.png")
        save(receipt_sheet(), L.out_dir(out_dir), "2_recipt.png")
    L.use("en")
    L.write_fit_log(out_dir, "gen_atm")
    for code, sign in CURRENCY_SIGNS:
        if code == "USD":
            continue  # the base notes
        cur_dir = os.path.join(out_dir, "currency", code)
        os.makedirs(cur_dir, exist_ok=True)
        for i, frame in enumerate(with_sign(sign, note_frames), start=1):
            save(frame, cur_dir, f"Doller_note_{i}.png")
    for name, draw in [("level_3_atm.png", level_3_atm), ("2_recipt.png", receipt_sheet)]:
        money_signs.write_money_layers(out_dir, name, lambda sign, draw=draw: with_sign(sign, draw), save)
    # The receipt read right to left has its money at the other end: layers of its own.
    L.use("ar")
    money_signs.write_money_layers(out_dir, "2_recipt.png", lambda sign: with_sign(sign, receipt_sheet), save,
                                   mirrored=True)
    L.use("en")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
