#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Shrinks the generated PNGs with pngquant (palette + alpha), keeping each picture only if it
stays true to the original: PSNR >= 43.8 dB over the premultiplied RGBA pixels (so colour under
fully transparent pixels does not count). For each file the lowest pngquant quality that holds
is taken; a file that gains nothing or cannot hold the bound stays as it is. Palette files are
taken as already shrunk and left alone, so a second run changes nothing.

  shrink_pngs.py FILE_OR_FOLDER...      (tools/gen_assets runs it on assets/ last)
"""
import math
import os
import shutil
import subprocess
import sys
import tempfile
from multiprocessing import Pool
from pathlib import Path

from PIL import Image, ImageChops

MIN_PSNR = 43.8
QUALITIES = (60, 70, 80, 90, 100)


def premultiplied(im):
    im = im.convert("RGBA")
    r, g, b, a = im.split()
    return Image.merge("RGBA", [ImageChops.multiply(c, a) for c in (r, g, b)] + [a])


def psnr(a, b):
    if a.size != b.size:
        return 0.0
    hist = ImageChops.difference(premultiplied(a), premultiplied(b)).histogram()
    squared = sum(count * (i % 256) ** 2 for i, count in enumerate(hist))
    mse = squared / (a.width * a.height * 4)
    return math.inf if mse == 0 else 10 * math.log10(255 ** 2 / mse)


def shrink(path):
    """(path, old size, new size, PSNR or None when kept)."""
    size = path.stat().st_size
    with Image.open(path) as im:
        if im.mode == "P":
            return path, size, size, None
        original = im.copy()
    with tempfile.TemporaryDirectory() as tmp:
        out = Path(tmp) / "out.png"
        for q in QUALITIES:
            r = subprocess.run(["pngquant", f"--quality=0-{q}", "--speed", "1", "--strip", "--force",
                                "--output", str(out), "--", str(path)], capture_output=True)
            if r.returncode != 0 or not out.exists():
                continue
            if out.stat().st_size >= size:
                break
            with Image.open(out) as small:
                quality = psnr(original, small)
            if quality >= MIN_PSNR:
                shutil.copyfile(out, path)
                return path, size, out.stat().st_size, quality
    return path, size, size, None


def main():
    if shutil.which("pngquant") is None:
        sys.exit("shrink_pngs: pngquant is missing (Debian package pngquant)")
    files = []
    for arg in sys.argv[1:]:
        p = Path(arg)
        files += sorted(p.rglob("*.png")) if p.is_dir() else [p]
    with Pool(min(8, os.cpu_count() or 1)) as pool:
        results = pool.map(shrink, files)
    before = sum(r[1] for r in results)
    after = sum(r[2] for r in results)
    worst = min((r[3] for r in results if r[3] is not None), default=None)
    kept = sum(1 for r in results if r[3] is None)
    print(f"shrink_pngs: {len(files)} files, {before} -> {after} bytes"
          f" ({100 * (before - after) / max(before, 1):.0f} % less), lowest PSNR "
          f"{'-' if worst is None else f'{worst:.1f} dB'}, {kept} left as they were")


if __name__ == "__main__":
    main()
