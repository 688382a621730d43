#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Makes the web app's icons in platform/web/icons/ from the desktop icon platform/sdl/tavrin.png:
icon-192.png, icon-512.png, icon-maskable-512.png (the picture inside the middle 70 %, on the sky
colour up to the edges, so any mask shape keeps it whole) and apple-touch-icon.png (180, opaque).

Run with Debian's Python (it has Pillow): /usr/bin/python3 platform/web/make_icons.py
"""
import subprocess
from pathlib import Path

from PIL import Image

HERE = Path(__file__).resolve().parent
SOURCE = HERE.parents[1] / "platform" / "sdl" / "tavrin.png"
OUT = HERE / "icons"
SKY = (74, 155, 226, 255)  # the theme colour of the page and the manifest


def placed(icon, size, share, background):
    out = Image.new("RGBA", (size, size), background)
    side = round(size * share)
    im = icon.resize((side, side), Image.LANCZOS)
    out.alpha_composite(im, ((size - side) // 2, (size - side) // 2))
    return out


def main():
    icon = Image.open(SOURCE).convert("RGBA")
    OUT.mkdir(exist_ok=True)
    clear = (0, 0, 0, 0)
    placed(icon, 192, 1.0, clear).save(OUT / "icon-192.png", optimize=True)
    placed(icon, 512, 1.0, clear).save(OUT / "icon-512.png", optimize=True)
    placed(icon, 512, 0.7, SKY).save(OUT / "icon-maskable-512.png", optimize=True)
    placed(icon, 180, 0.88, SKY).convert("RGB").save(OUT / "apple-touch-icon.png", optimize=True)
    # The same shrinking as the game's pictures.
    shrink = HERE.parents[1] / "tools" / "assets" / "shrink_pngs.py"
    subprocess.run(["/usr/bin/python3", str(shrink), str(OUT)], check=True)


if __name__ == "__main__":
    main()
