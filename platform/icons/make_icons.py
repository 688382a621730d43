#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Draws the application icon: tavrin.svg, and from it the PNGs of the desktop (hicolor sizes)
and of the web app (192, 512 and a maskable 512 with a full-bleed background).

Run with Debian's Python (it has Pillow) and rsvg-convert: /usr/bin/python3 platform/icons/make_icons.py
The pieces (card, piggy bank, card mark) come from the asset generator, so the icon matches the game.
"""
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parents[1]
sys.path.insert(0, str(ROOT / "tools" / "assets"))

from gen_menus import GRASS, OL, SHADOW_DEFS, bank_card, piggy_bank, sparkle  # noqa: E402
from tavrin_mark import piggy_coin  # noqa: E402

HICOLOR = (16, 32, 48, 64, 128, 256, 512)
WEB = (192, 512)
VIEW = 256


def artwork():
    """The picture on the tile in a 256 x 256 box: piggy bank, card and a coin, no text."""
    card, defs = bank_card(0, 0, 124, 78, "i", sw=4.5, name_strip=False, detail=False)
    body = (f'<g filter="url(#sh)">{piggy_bank(124, 124, 0.46, sw=5.5)}</g>'
            f'<g transform="translate(96,144) rotate(-12 62 39)" filter="url(#sh)">{card}</g>'
            f'<g filter="url(#sh)">{piggy_coin(150, 44, 24, sw=4.5)}</g>'
            + sparkle(50, 64, 10) + sparkle(210, 56, 8))
    return body, defs


def sky(x, y, w, h, uid):
    grad = (f'<radialGradient id="sky{uid}" cx="0.5" cy="0.4" r="0.8">'
            f'<stop offset="0" stop-color="#bfeaff"/><stop offset="1" stop-color="#3a8dde"/></radialGradient>')
    body = (f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="url(#sky{uid})"/>'
            f'<path d="M{x},{y + h * 0.8} Q{x + w * 0.3},{y + h * 0.72} {x + w * 0.55},{y + h * 0.78} '
            f'T{x + w},{y + h * 0.76} V{y + h} H{x} Z" fill="{GRASS}"/>')
    return body, grad


def icon_svg():
    """The desktop icon: the artwork on a rounded tile with a margin."""
    clip = '<clipPath id="tile"><rect x="8" y="8" width="240" height="240" rx="52"/></clipPath>'
    ground, grad = sky(8, 8, 240, 240, "t")
    art, defs = artwork()
    body = (f'<g clip-path="url(#tile)">{ground}</g>'
            f'<rect x="8" y="8" width="240" height="240" rx="52" fill="none" stroke="{OL}" stroke-width="6"/>'
            + art)
    return svg(body, SHADOW_DEFS + clip + grad + defs)


def maskable_svg():
    """The web app's maskable icon: sky to the edges, the artwork inside the central safe circle."""
    ground, grad = sky(0, 0, VIEW, VIEW, "m")
    art, defs = artwork()
    body = ground + f'<g transform="translate(128,132) scale(0.74) translate(-128,-128)">{art}</g>'
    return svg(body, SHADOW_DEFS + grad + defs)


def svg(body, defs):
    return (f'<!-- SPDX-License-Identifier: MIT -->\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" width="{VIEW}" height="{VIEW}" '
            f'viewBox="0 0 {VIEW} {VIEW}"><defs>{defs}</defs>{body}</svg>\n')


def png(svg_path, size, out):
    subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-f", "png", "-o", str(out),
                    str(svg_path)], check=True)


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else HERE
    out.mkdir(parents=True, exist_ok=True)
    main_svg = out / "tavrin.svg"
    main_svg.write_text(icon_svg(), encoding="utf-8")
    for size in sorted(set(HICOLOR + WEB)):
        png(main_svg, size, out / f"tavrin-{size}.png")
    mask = out / "tavrin-maskable.svg"
    mask.write_text(maskable_svg(), encoding="utf-8")
    png(mask, 512, out / "tavrin-maskable-512.png")
    mask.unlink()


if __name__ == "__main__":
    main()
