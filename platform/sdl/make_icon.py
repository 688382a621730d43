#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Composes the desktop icon platform/sdl/tavrin.png (256 x 256) from the game's pictures.

Run from the project folder with Debian's Python (it has Pillow): /usr/bin/python3 platform/sdl/make_icon.py
"""
from pathlib import Path

from PIL import Image, ImageDraw, ImageFilter

ROOT = Path(__file__).resolve().parents[2]
ASSETS = ROOT / "assets"
OUT = Path(__file__).resolve().parent / "tavrin.png"
SIZE = 256
SCALE = 4  # drawn large, then reduced: smooth edges


def picture(name, height):
    im = Image.open(ASSETS / name).convert("RGBA")
    width = round(im.width * height / im.height)
    return im.resize((width, height), Image.LANCZOS)


def tile():
    big = SIZE * SCALE
    sky = Image.new("RGBA", (big, big))
    draw = ImageDraw.Draw(sky)
    top, bottom = (120, 200, 255), (200, 236, 255)
    for y in range(big):
        t = y / (big - 1)
        draw.line([(0, y), (big, y)], fill=tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)) + (255,))
    # grass along the bottom
    draw.ellipse([-big // 4, big * 3 // 4, big * 5 // 4, big * 3 // 2], fill=(126, 211, 96, 255))
    mask = Image.new("L", (big, big), 0)
    ImageDraw.Draw(mask).rounded_rectangle([8, 8, big - 9, big - 9], radius=big // 5, fill=255)
    out = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    out.paste(sky, (0, 0), mask)
    ImageDraw.Draw(out).rounded_rectangle([8, 8, big - 9, big - 9], radius=big // 5, outline=(61, 44, 72, 255),
                                          width=SCALE * 5)
    return out.resize((SIZE, SIZE), Image.LANCZOS)


def with_shadow(im):
    shadow = Image.new("RGBA", im.size, (0, 0, 0, 0))
    shadow.putalpha(im.getchannel("A").point(lambda a: a * 0.35))
    shadow = shadow.filter(ImageFilter.GaussianBlur(3))
    out = Image.new("RGBA", (im.width + 6, im.height + 6), (0, 0, 0, 0))
    out.alpha_composite(shadow, (4, 5))
    out.alpha_composite(im, (0, 0))
    return out


def main():
    icon = tile()
    atm = with_shadow(picture("main_Screen_atm.png", 176))
    icon.alpha_composite(atm, ((SIZE - atm.width) // 2 + 18, 30))
    card = with_shadow(picture("ATM_Card.png", 70).rotate(-14, resample=Image.BICUBIC, expand=True))
    icon.alpha_composite(card, (12, 150))
    note = with_shadow(picture("doller_1.png", 46).rotate(18, resample=Image.BICUBIC, expand=True))
    icon.alpha_composite(note, (14, 92))
    icon.save(OUT, optimize=True)


if __name__ == "__main__":
    main()
