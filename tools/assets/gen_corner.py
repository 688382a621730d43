#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Draws the grown-ups' corner: the gear on the main menu and the switches of the corner; and the
say-again button (a speaker) that every screen shows while read aloud is on.

Usage: /usr/bin/python3 tools/assets/gen_corner.py [OUTPUT_DIR]   (default: assets/)

Uses the dialogs' panel and button shapes (gen_overlay.py). Output is deterministic.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_overlay import (CORAL, CORAL_DARK, INK, MONEY, MONEY_DARK, ORANGE, SKY, DEEP_SKY,  # noqa: E402
                         WHITE, button, panel, render, svg_doc)

GREY = "#b9b3c4"
GREY_DARK = "#8c8599"


def gear(size):
    """A cog with eight teeth on a round sky-blue badge, dark outline."""
    c = size / 2
    outer, inner, hole = size * 0.36, size * 0.27, size * 0.11
    pts = []
    teeth = 8
    for i in range(teeth * 4):
        a = 2 * math.pi * i / (teeth * 4)
        r = outer if (i % 4) in (1, 2) else inner
        pts.append(f"{c + r * math.cos(a):.2f},{c + r * math.sin(a):.2f}")
    body = (f'<circle cx="{c}" cy="{c + 1.5}" r="{size * 0.47}" fill="#000" fill-opacity="0.25"/>'
            f'<circle cx="{c}" cy="{c}" r="{size * 0.46}" fill="{SKY}" stroke="{INK}" stroke-width="3"/>'
            f'<polygon points="{" ".join(pts)}" fill="{WHITE}" stroke="{INK}" stroke-width="2.5" '
            f'stroke-linejoin="round"/>'
            f'<circle cx="{c}" cy="{c}" r="{hole}" fill="{SKY}" stroke="{INK}" stroke-width="2.5"/>')
    return render(svg_doc(size, size, body), size, size)


def say_again(size):
    """A speaker with two sound waves on a round orange badge, dark outline."""
    c = size / 2
    u = size / 72
    body = (f'<circle cx="{c}" cy="{c + 1.5 * u}" r="{size * 0.47}" fill="#000" fill-opacity="0.25"/>'
            f'<circle cx="{c}" cy="{c}" r="{size * 0.46}" fill="{ORANGE}" stroke="{INK}" stroke-width="{3 * u}"/>'
            f'<path d="M{16 * u},{29 * u} H{25 * u} L{37 * u},{18 * u} V{54 * u} L{25 * u},{43 * u} H{16 * u} Z" '
            f'fill="{WHITE}" stroke="{INK}" stroke-width="{2.5 * u}" stroke-linejoin="round"/>'
            f'<path d="M{43 * u},{28 * u} Q{49 * u},{36 * u} {43 * u},{44 * u}" fill="none" stroke="{WHITE}" '
            f'stroke-width="{4.5 * u}" stroke-linecap="round"/>'
            f'<path d="M{49 * u},{21 * u} Q{60 * u},{36 * u} {49 * u},{51 * u}" fill="none" stroke="{WHITE}" '
            f'stroke-width="{4.5 * u}" stroke-linecap="round"/>')
    return render(svg_doc(size, size, body), size, size)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
    os.makedirs(out, exist_ok=True)
    pictures = {
        "grownups_gear.png": gear(60),
        "corner_panel.png": panel(680, 940),
        "corner_on.png": button(480, 92, MONEY, MONEY_DARK),
        "corner_off.png": button(480, 92, GREY, GREY_DARK),
        "corner_reset.png": button(480, 92, CORAL, CORAL_DARK),
        "corner_close.png": button(300, 92, SKY, DEEP_SKY),
        "corner_hint.png": button(460, 70, ORANGE, "#d97a1f"),
        "say_again.png": say_again(72),
    }
    for name, img in pictures.items():
        img.save(os.path.join(out, name), optimize=True)


if __name__ == "__main__":
    main()
