#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Draws the pictures of the in-game dialogs and the grown-ups' gate.

Usage: /usr/bin/python3 tools/assets/gen_overlay.py [OUTPUT_DIR]   (default: assets/)

Panels and buttons are rounded, with a darker lower lip, in the colours of the rest of
the art; the labels on them are drawn by the game.  Output is deterministic.
"""

import os
import sys

from PIL import Image

from gen_atm import render

INK = "#3b2a4a"
CREAM = "#fff4d6"
ORANGE = "#ff9f43"
SKY = "#6ec6ff"
DEEP_SKY = "#3a8dde"
MONEY = "#4caf50"
MONEY_DARK = "#2e7d32"
CORAL = "#ff6b6b"
CORAL_DARK = "#d94848"
PURPLE = "#a66cff"
PURPLE_DARK = "#7a45d0"
WHITE = "#ffffff"


def svg_doc(w, h, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">{body}</svg>')


def panel(w, h):
    """A cream card with an orange rim and a soft shadow."""
    r = 48
    body = (f'<rect x="10" y="18" width="{w - 20}" height="{h - 24}" rx="{r}" fill="#000" '
            f'fill-opacity="0.25"/>'
            f'<rect x="6" y="6" width="{w - 12}" height="{h - 22}" rx="{r}" fill="{CREAM}" '
            f'stroke="{ORANGE}" stroke-width="10"/>'
            f'<rect x="30" y="26" width="{w - 60}" height="18" rx="9" fill="{WHITE}" '
            f'fill-opacity="0.7"/>')
    return render(svg_doc(w, h, body), w, h)


def button(w, h, face, lip, icon=""):
    """A rounded button: `face` on a darker `lip`, a light shine along the top."""
    r = min(h // 2 - 4, 34)
    body = (f'<rect x="2" y="8" width="{w - 4}" height="{h - 10}" rx="{r}" fill="{lip}"/>'
            f'<rect x="2" y="2" width="{w - 4}" height="{h - 12}" rx="{r}" fill="{face}"/>'
            f'<rect x="{r // 2 + 6}" y="8" width="{w - r - 12}" height="{max(6, h // 9)}" '
            f'rx="{max(3, h // 18)}" fill="{WHITE}" fill-opacity="0.45"/>' + icon)
    return render(svg_doc(w, h, body), w, h)


def delete_icon(w, h):
    """A backspace sign: a tag pointing left with a cross in it, centred on the face."""
    cx, cy = w / 2, (h - 10) / 2 + 2
    s = 26
    pts = (f"{cx - 1.6 * s},{cy} {cx - 0.7 * s},{cy - s} {cx + 1.5 * s},{cy - s} "
           f"{cx + 1.5 * s},{cy + s} {cx - 0.7 * s},{cy + s}")
    x0, x1, y0, y1 = cx - 0.05 * s, cx + 0.85 * s, cy - 0.45 * s, cy + 0.45 * s
    return (f'<polygon points="{pts}" fill="{WHITE}" stroke="{INK}" stroke-width="5" '
            f'stroke-linejoin="round"/>'
            f'<path d="M{x0},{y0} L{x1},{y1} M{x1},{y0} L{x0},{y1}" stroke="{INK}" '
            f'stroke-width="7" stroke-linecap="round"/>')


def answer_box(w, h):
    body = (f'<rect x="4" y="4" width="{w - 8}" height="{h - 8}" rx="22" fill="{WHITE}" '
            f'stroke="{DEEP_SKY}" stroke-width="6"/>')
    return render(svg_doc(w, h, body), w, h)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
    os.makedirs(out, exist_ok=True)
    pictures = {
        # A white square: tinted and stretched, it darkens the game under a dialog.
        "overlay_shade.png": Image.new("RGBA", (8, 8), (255, 255, 255, 255)),
        "overlay_panel.png": panel(640, 520),
        "overlay_button.png": button(440, 100, MONEY, MONEY_DARK),
        "overlay_button_2.png": button(440, 100, SKY, DEEP_SKY),
        "overlay_button_3.png": button(440, 100, PURPLE, PURPLE_DARK),
        "gate_panel.png": panel(660, 900),
        "gate_answer.png": answer_box(280, 100),
        "gate_key.png": button(130, 104, SKY, DEEP_SKY),
        "gate_key_ok.png": button(130, 104, MONEY, MONEY_DARK),
        "gate_key_delete.png": button(130, 104, ORANGE, "#d97a1f", delete_icon(130, 104)),
        "gate_cancel.png": button(300, 96, CORAL, CORAL_DARK),
    }
    for name, img in pictures.items():
        img.save(os.path.join(out, name), optimize=True)


if __name__ == "__main__":
    main()
