#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Composes the menu, card set-up and notice pictures at their in-game design positions, so the
layout can be checked by eye. Not run by tools/gen_assets.

Usage: /usr/bin/python3 tools/assets/mock_menus.py [ASSETS_DIR] [OUT_DIR]   (defaults: assets/ /tmp)
Writes mock_splash.png, mock_main.png, mock_level.png, mock_name.png, mock_pin.png,
mock_notice_atm.png, mock_notice_shop.png, mock_burst.png and sheet_menus.png (a contact sheet).
With --boxes, touch boxes of the buttons are outlined in red.
"""

import math
import os
import sys

from PIL import Image, ImageDraw, ImageFont

W, H = 768, 1024
args = [a for a in sys.argv[1:] if not a.startswith("--")]
BOXES = "--boxes" in sys.argv
ASSETS = args[0] if len(args) > 0 else "assets"
OUT = args[1] if len(args) > 1 else "/tmp"
FONT = os.path.join(ASSETS, "fonts", "Quicksand-Bold.ttf")
SKETCH = os.path.join(ASSETS, "fonts", "CabinSketch-Bold.ttf")


def load(name):
    return Image.open(os.path.join(ASSETS, name)).convert("RGBA")


class Screen:
    def __init__(self):
        self.img = Image.new("RGBA", (W, H), (0, 0, 0, 255))
        self.boxes = []

    def sprite(self, name, x, y, scale=1.0, rotate=0, box=False, ox=0, oy=0):
        """Places a picture centred on design point (x, y) (origin bottom left); rotate is clockwise."""
        im = load(name)
        if scale != 1.0:
            im = im.resize((max(1, round(im.width * scale)), max(1, round(im.height * scale))), Image.LANCZOS)
        if rotate:
            im = im.rotate(-rotate, expand=True, resample=Image.BICUBIC)
        px = round(ox + x - im.width / 2)
        py = round(H - (oy + y) - im.height / 2)
        self.img.alpha_composite(im, (px, py)) if px >= 0 and py >= 0 else self._paste(im, px, py)
        if box:
            self.boxes.append((px, py, px + im.width, py + im.height))
        return im

    def _paste(self, im, px, py):
        layer = Image.new("RGBA", self.img.size, (0, 0, 0, 0))
        layer.paste(im, (px, py), im)
        self.img.alpha_composite(layer)

    def label(self, text, x, y, size, colour=(255, 255, 255), font=FONT, rotate=0):
        fnt = ImageFont.truetype(font, size)
        l, t, r, b = fnt.getbbox(text)
        tmp = Image.new("RGBA", (r + 4, b + 4), (0, 0, 0, 0))
        ImageDraw.Draw(tmp).text((2, 2), text, font=fnt, fill=colour + (255,))
        if rotate:
            tmp = tmp.rotate(-rotate, expand=True)
        self.img.alpha_composite(tmp, (round(x - tmp.width / 2), round(H - y - tmp.height / 2)))

    def save(self, name):
        out = self.img.copy()
        if BOXES:
            d = ImageDraw.Draw(out)
            for bx in self.boxes:
                d.rectangle(bx, outline=(255, 0, 0, 255), width=2)
        out.save(os.path.join(OUT, name))
        return out


def mock_splash():
    s = Screen()
    im = load("Default1.png").resize((W, H))
    s.img.alpha_composite(im)
    return s.save("mock_splash.png")


def mock_main():
    s = Screen()
    s.sprite("mainscreen_bg.png", 384, 512)
    s.sprite("cloud_1.png", 606, 931)
    s.sprite("cloud_2.png", 226, 773)
    s.sprite("mainscreen_title_1.png", 380, 820, box=True)
    s.sprite("main_Screen_atm.png", 557, 383)
    s.sprite("girl_1.png", 205, 395)
    for i, (x, y) in enumerate([(90, 124), (313, 130), (486, 130), (678, 130)], start=1):
        s.sprite(f"doller_{i}.png", (205 + x) / 2, (395 + y) / 2)
    s.sprite("mainscreen_play.png", 367, 234, box=True)
    s.sprite("mainscreen_soundon.png", 160, 140, box=True)
    s.sprite("mainscreen_moreapp.png", 575, 140, box=True)
    return s.save("mock_main.png")


def mock_level():
    s = Screen()
    s.sprite("level_background.png", 384, 512)
    s.sprite("cloud_1.png", 606, 931)
    s.sprite("cloud_2.png", 226, 773)
    s.sprite("Level_1.png", 135, 322, box=True)
    s.sprite("Level_2.png", 390, 294, box=True)
    s.sprite("Level_3.png", 633, 297, box=True)
    s.sprite("Home.png", 60, 965, scale=0.6, box=True)
    s.sprite("Doller_penal.png", 664, 970)
    s.label("$12300", 663, 976, 30)
    s.label("Update Your PIN", 136, 180, 30, (0, 0, 0))
    for i, x in enumerate([85, 120, 155, 190]):
        s.label(str(i + 3), x, 140, 40, (0, 0, 0))
    return s.save("mock_level.png")


def card_page(s, ox):
    s.sprite("your_name.png", 395, 862, ox=ox)
    card = s.sprite("ATM_Card.png", 384, 512, ox=ox)
    # Name box: centred on (252, 49) in the card's pixels from its bottom-left corner.
    cx = ox + 384 - card.width / 2 + 252
    cy = 512 - card.height / 2 + 49
    s.sprite("inputBox.png", cx, cy)
    s.label("Enter Your Name", cx, cy, 30)


def pin_page(s, ox, digits="1234"):
    s.sprite("your_pin.png", 395, 862, ox=ox)
    for i, x in enumerate([270, 320, 370, 420]):
        if i < len(digits):
            s.label(digits[i], ox + x, 785, 50, (0, 0, 0), font=SKETCH)
    s.sprite("bords.png", 384, 512, ox=ox)
    grid = [(660, [1, 2, 3, 13]), (560, [4, 5, 6, 14]), (460, [7, 8, 9, 15]), (360, [10, 11, 12, 16])]
    for y, keys in grid:
        for x, k in zip([130, 260, 390, 590], keys):
            s.sprite(f"{k}.png", x, y, ox=ox, box=True)


def mock_name():
    s = Screen()
    s.sprite("play_bg.png", 384, 512)
    s.sprite("back.png", 84, 962, box=True)
    s.sprite("back.png", 687, 962, rotate=180, box=True)
    card_page(s, 0)
    return s.save("mock_name.png")


def mock_pin():
    s = Screen()
    s.sprite("play_bg.png", 384, 512)
    s.sprite("back.png", 84, 962, box=True)
    pin_page(s, 0)
    return s.save("mock_pin.png")


def mock_notice_atm():
    s = Screen()
    s.img.paste((60, 90, 140, 255), (0, 0, W, H))
    s.sprite("transfrent_bg.png", 384, 512, rotate=90)
    s.sprite("notice_penal.png", 384, 512)
    if os.path.exists(os.path.join(ASSETS, "notice_2.png")):
        s.sprite("notice_2.png", 380, 553)
    s.sprite("ok_btn.png", 190, 390, box=True)
    s.sprite("cencel_btn.png", 577, 390, box=True)
    return s.save("mock_notice_atm.png")


def mock_notice_shop():
    s = Screen()
    s.img.paste((140, 90, 60, 255), (0, 0, W, H))
    s.sprite("Doller_penal.png", 731, 76, rotate=90)
    s.label("$100", 736, 81, 30, rotate=90)
    s.sprite("back.png", 52, 948, rotate=90, box=True)
    s.sprite("back.png", 59, 150, rotate=270, box=True)
    s.sprite("Home.png", 720, 974, scale=0.6, rotate=90, box=True)
    s.sprite("transfrent_bg.png", 384, 512, rotate=90)
    s.sprite("notice_penal.png", 384, 512, rotate=90)
    if os.path.exists(os.path.join(ASSETS, "notice_1.png")):
        s.sprite("notice_1.png", 450, 512, rotate=90)
    s.sprite("ok_btn.png", 255, 700, rotate=90, box=True)
    s.sprite("cencel_btn.png", 255, 320, rotate=90, box=True)
    return s.save("mock_notice_shop.png")


def mock_burst(t_show=0.4):
    """Rough preview of New_Event_Complete.plist on a dark screen, t_show seconds after the start."""
    import plistlib
    import random
    with open(os.path.join(ASSETS, "New_Event_Complete.plist"), "rb") as fh:
        p = plistlib.load(fh)
    tex = load(p["texture"])
    rng = random.Random(5)
    s = Screen()
    s.img.paste((40, 50, 90, 255), (0, 0, W, H))
    s.sprite("mainscreen_play.png", 367, 234)

    def var(base, v):
        return base + v * rng.uniform(-1, 1)

    def colour(key):
        return [float(c) for c in p[key].split(",")]
    start, start_v = colour("startColor"), colour("startColorVariance")
    end, end_v = colour("endColor"), colour("endColorVariance")
    n = int(p["emissionRate"] * p["duration"])
    layer = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    for i in range(n):
        born = i / p["emissionRate"]
        life = var(p["lifetime"], p["lifetimeVariance"])
        age = t_show - born
        if age < 0 or age > life:
            continue
        a = math.radians(var(p["angle"], p["angleVariance"]))
        v = var(p["speed"], p["speedVariance"])
        x = 367 + var(0, p["positionVarianceX"]) + v * math.cos(a) * age + 0.5 * p["gravityX"] * age * age
        y = 234 + var(0, p["positionVarianceY"]) + v * math.sin(a) * age + 0.5 * p["gravityY"] * age * age
        k = age / life
        size = (1 - k) * var(p["startSize"], p["startSizeVariance"]) + k * var(p["endSize"], p["endSizeVariance"])
        c0 = [min(255, max(0, var(start[j], start_v[j]))) for j in range(4)]
        c1 = [min(255, max(0, var(end[j], end_v[j]))) for j in range(4)]
        c = [(1 - k) * c0[j] + k * c1[j] for j in range(4)]
        im = tex.resize((max(1, round(size)), max(1, round(size))), Image.LANCZOS)
        r, g, b, al = im.split()
        tint = Image.merge("RGBA", (r.point(lambda q: q * c[0] / 255), g.point(lambda q: q * c[1] / 255),
                                    b.point(lambda q: q * c[2] / 255), al.point(lambda q: q * c[3] / 255)))
        layer.alpha_composite(tint, (round(x - im.width / 2), round(H - y - im.height / 2)))
    s.img.alpha_composite(layer)
    return s.save("mock_burst.png")


def sheet(names):
    cell = 200
    cols = 8
    rows = (len(names) + cols - 1) // cols
    out = Image.new("RGBA", (cols * cell, rows * (cell + 20)), (120, 130, 150, 255))
    d = ImageDraw.Draw(out)
    fnt = ImageFont.truetype(FONT, 12)
    for i, n in enumerate(names):
        im = load(n)
        label = f"{n} {im.width}x{im.height}"
        im.thumbnail((cell - 10, cell - 10))
        x = (i % cols) * cell
        y = (i // cols) * (cell + 20)
        out.alpha_composite(im, (x + (cell - im.width) // 2, y + (cell - im.height) // 2))
        d.text((x + 4, y + cell + 2), label, font=fnt, fill=(255, 255, 255, 255))
    out.save(os.path.join(OUT, "sheet_menus.png"))


def main():
    os.makedirs(OUT, exist_ok=True)
    mock_splash()
    mock_main()
    mock_level()
    mock_name()
    mock_pin()
    mock_notice_atm()
    mock_notice_shop()
    mock_burst()
    names = ["cloud_1.png", "cloud_2.png", "mainscreen_title.png", "mainscreen_title_1.png",
             "mainscreen_title_2.png", "main_Screen_atm.png", "girl_1.png", "girl_2.png",
             "doller_1.png", "doller_2.png", "doller_3.png", "doller_4.png", "mainscreen_play.png",
             "mainscreen_soundon.png", "mainscreen_soundof.png", "mainscreen_moreapp.png",
             "Level_1.png", "Level_2.png", "Level_3.png", "Home.png", "Doller_penal.png", "back.png",
             "your_name.png", "your_pin.png", "ATM_Card.png", "inputBox.png", "bords.png"]
    names += [f"{k}.png" for k in range(1, 17)]
    names += ["notice_penal.png", "ok_btn.png", "cencel_btn.png", "particle_star.png"]
    sheet(names)


if __name__ == "__main__":
    main()
