#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Shrinks the generated PNGs with pngquant (palette + alpha), keeping each picture only if it
stays true to the original: PSNR >= 43.8 dB over the premultiplied RGBA pixels (so colour under
fully transparent pixels does not count). For each file the lowest pngquant quality that holds
is taken; a file that gains nothing or cannot hold the bound stays as it is. Palette files are
taken as already shrunk and left alone, so a second run changes nothing.

The quality found for a picture is kept in a hints file under the SHA-256 of the picture as drawn
("-" for one left as it is): a picture drawn again the same goes straight to its quality, one
pngquant run instead of a search, with the same bytes as the search gives. A picture not in the
hints is searched as usual, so a stale or missing hints file costs time, never a different result.

  shrink_pngs.py [--hints FILE [--write-hints]] FILE_OR_FOLDER...
      (tools/gen_assets runs it on assets/ last; --write-hints rewrites FILE with this run's pictures)
"""
import hashlib
import io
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


def shrink(job):
    """(path, old size, new size, PSNR or None when kept, hash as drawn, quality or "-", hinted)."""
    path, hints = job
    data = path.read_bytes()
    digest = hashlib.sha256(data).hexdigest()
    size = len(data)
    with Image.open(io.BytesIO(data)) as im:
        if im.mode == "P":
            return path, size, size, None, None, None, False
        original = im.copy()
    hint = hints.get(digest)
    if hint == "-":
        return path, size, size, None, digest, "-", True
    # With a hint the search starts at the quality it found: the qualities below it did not hold.
    tries = QUALITIES if hint is None else tuple(q for q in QUALITIES if q >= int(hint))
    with tempfile.TemporaryDirectory() as tmp:
        out = Path(tmp) / "out.png"
        for q in tries:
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
                return path, size, out.stat().st_size, quality, digest, str(q), hint is not None
    return path, size, size, None, digest, "-", hint is not None


def read_hints(path):
    hints = {}
    if path and path.exists():
        for line in path.read_text().splitlines():
            parts = line.split()
            if len(parts) == 2 and not line.startswith("#"):
                hints[parts[0]] = parts[1]
    return hints


def main():
    if shutil.which("pngquant") is None:
        sys.exit("shrink_pngs: pngquant is missing (Debian package pngquant)")
    args = sys.argv[1:]
    hints_file, write = None, False
    if args[:1] == ["--hints"] and len(args) >= 2:
        hints_file, args = Path(args[1]), args[2:]
        if args[:1] == ["--write-hints"]:
            write, args = True, args[1:]
    hints = read_hints(hints_file)
    files = []
    for arg in args:
        p = Path(arg)
        files += sorted(p.rglob("*.png")) if p.is_dir() else [p]
    with Pool(min(8, os.cpu_count() or 1)) as pool:
        results = pool.map(shrink, [(f, hints) for f in files])
    if write:
        lines = sorted({f"{r[4]} {r[5]}" for r in results if r[4] is not None})
        hints_file.write_text("# SHA-256 of a picture as drawn, the pngquant quality shrink_pngs.py found"
                              " for it (- kept as drawn)\n" + "\n".join(lines) + "\n")
    before = sum(r[1] for r in results)
    after = sum(r[2] for r in results)
    worst = min((r[3] for r in results if r[3] is not None), default=None)
    kept = sum(1 for r in results if r[3] is None)
    print(f"shrink_pngs: {len(files)} files, {before} -> {after} bytes"
          f" ({100 * (before - after) / max(before, 1):.0f} % less), lowest PSNR "
          f"{'-' if worst is None else f'{worst:.1f} dB'}, {kept} left as they were,"
          f" {sum(1 for r in results if r[6])} from the hints")


if __name__ == "__main__":
    main()
