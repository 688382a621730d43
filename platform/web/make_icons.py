#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Makes platform/web/icons/apple-touch-icon.png (180 x 180, opaque: iOS shows transparency as
black) from the app icon platform/icons/tavrin-512.png on the page's sky colour. The manifest's
icons are platform/icons/tavrin-192.png, tavrin-512.png and tavrin-maskable-512.png as they are.

Run with Debian's Python (it has Pillow): /usr/bin/python3 platform/web/make_icons.py
"""
from pathlib import Path

from PIL import Image

HERE = Path(__file__).resolve().parent
SOURCE = HERE.parents[1] / "platform" / "icons" / "tavrin-512.png"
OUT = HERE / "icons"
SKY = (74, 155, 226, 255)  # the theme colour of the page and the manifest


def main():
    icon = Image.open(SOURCE).convert("RGBA")
    OUT.mkdir(exist_ok=True)
    size, side = 180, 158
    out = Image.new("RGBA", (size, size), SKY)
    out.alpha_composite(icon.resize((side, side), Image.LANCZOS), ((size - side) // 2, (size - side) // 2))
    out.convert("RGB").save(OUT / "apple-touch-icon.png", optimize=True)


if __name__ == "__main__":
    main()
