# SPDX-License-Identifier: MIT
"""Tavrin's own card mark: a gold coin with a piggy face.

Shared by the asset generators and the icon maker; it draws with shapes only (no text), so it
looks the same wherever it is rasterised.
"""

OUTLINE = "#3b2a4a"
GOLD, GOLD_DEEP, GOLD_RING = "#ffd23f", "#e59a12", "#f0a500"
PIG, PIG_LIGHT, PIG_DARK = "#ff8fc7", "#ffc4e2", "#7a2d55"


def _n(v):
    return f"{v:.3f}".rstrip("0").rstrip(".")


def piggy_coin(cx, cy, r, sw=None, outline=OUTLINE):
    """The mark centred on (cx, cy) with coin radius r (SVG units, y down).

    sw is the outline width in the same units (default: in step with r). The coin's thickness
    shows below it, down to cy + 1.1 r.
    """
    if sw is None:
        sw = max(1.2, r * 0.11)
    k = sw / r  # outline width in the unit drawing
    parts = [
        f'<g transform="translate({_n(cx)},{_n(cy)}) scale({_n(r)})" stroke-linejoin="round">',
        # Coin: its edge, its face and a stamped inner ring.
        f'<circle cy="0.1" r="1" fill="{GOLD_DEEP}" stroke="{outline}" stroke-width="{_n(k)}"/>',
        f'<circle r="1" fill="{GOLD}" stroke="{outline}" stroke-width="{_n(k)}"/>',
        f'<circle r="0.8" fill="none" stroke="{GOLD_RING}" stroke-width="0.07"/>',
        # Ears.
        f'<path d="M-0.64,-0.3 Q-0.72,-0.62 -0.6,-0.74 Q-0.4,-0.7 -0.24,-0.54 Z" fill="{PIG}" '
        f'stroke="{outline}" stroke-width="{_n(k * 0.8)}"/>',
        f'<path d="M0.64,-0.3 Q0.72,-0.62 0.6,-0.74 Q0.4,-0.7 0.24,-0.54 Z" fill="{PIG}" '
        f'stroke="{outline}" stroke-width="{_n(k * 0.8)}"/>',
        # Eyes.
        f'<circle cx="-0.3" cy="-0.18" r="0.1" fill="{outline}"/>',
        f'<circle cx="0.3" cy="-0.18" r="0.1" fill="{outline}"/>',
        # Snout with nostrils.
        f'<ellipse cy="0.26" rx="0.4" ry="0.28" fill="{PIG}" stroke="{outline}" '
        f'stroke-width="{_n(k * 0.8)}"/>',
        f'<ellipse cx="-0.06" cy="0.18" rx="0.22" ry="0.08" fill="{PIG_LIGHT}"/>',
        f'<ellipse cx="-0.14" cy="0.28" rx="0.07" ry="0.11" fill="{PIG_DARK}"/>',
        f'<ellipse cx="0.14" cy="0.28" rx="0.07" ry="0.11" fill="{PIG_DARK}"/>',
        # Shine on the rim.
        '<path d="M-0.86,-0.3 A0.9,0.9 0 0 1 -0.36,-0.82" fill="none" stroke="#ffffff" '
        'stroke-width="0.12" stroke-linecap="round" opacity="0.85"/>',
        "</g>",
    ]
    return "".join(parts)
