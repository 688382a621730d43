#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Builds the web site of the game: the page, the code and the asset packs under content-hashed
names, the web app manifest, the icons, the service worker, and a .br and .gz copy of every file
that compresses.

  make_site.py --build DIR --source DIR --out DIR

DIR/tavrin.js and DIR/tavrin.wasm come from the Emscripten link; the assets, packs.txt, the page,
the service worker and the icons from the source tree. OUT is emptied first.
"""
import argparse
import fnmatch
import gzip
import hashlib
import json
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

# Asset files the game never opens in the browser.
# The browser draws names in other scripts with its own fonts: no bundled fallback fonts.
SKIPPED = ["qa/*", "*.md", "fonts/fallback/*"]
# Fonts the web build ships with only the characters the game draws with them: the sketchy digit
# font shows PIN digits and "*" only (the "DUSTY Muffin.ttf" labels of the card set-up and the
# cash machine); its full character set is 6 times the size.
SUBSETS = {"fonts/CabinSketch-Bold.ttf": "U+0020-0040"}
# Files that keep their name (the page's address, the worker's address, the manifest it links).
FIXED = {"index.html", "sw.js", "manifest.webmanifest"}
# A level's screen waits for its own pack and those before the levels, not for another level's.
LEVEL = re.compile(r"level_[0-9]+$")
COMPRESSED = {".html", ".js", ".wasm", ".pack", ".webmanifest", ".json", ".svg"}

# Source files and the first screen that needs their assets (the launch reads its files before
# the splash; the dialogs and the grown-ups' gate can show over the main menu and every screen
# after it).
SCREEN_SOURCES = {
    "app/GameApp.cpp": "SplashScreen",
    "app/GameDialog.cpp": "Main_Screen",
    "app/GrownUpGate.cpp": "Main_Screen",
    "app/GrownUpsCorner.cpp": "Main_Screen",
    "app/OverlayLayer.cpp": "Main_Screen",
    "screens/SplashScreen.cpp": "SplashScreen",
    "screens/Main_Screen.cpp": "Main_Screen",
    "screens/Level_Screen.cpp": "Level_Screen",
    "levels/level_1.cpp": "level_1",
    "levels/level_2.cpp": "level_2",
    "levels/level_3.cpp": "level_3",
}


def fail(message):
    print("make_site: " + message, file=sys.stderr)
    sys.exit(1)


def short_hash(data):
    return hashlib.sha256(data).hexdigest()[:12]


def hashed_name(name, data):
    stem, dot, ext = name.rpartition(".")
    return f"{stem}.{short_hash(data)}.{ext}" if dot else f"{name}.{short_hash(data)}"


def read_packs(spec, assets):
    files = sorted(str(p.relative_to(assets)) for p in assets.rglob("*") if p.is_file())
    files = [f for f in files if not any(fnmatch.fnmatchcase(f, s) for s in SKIPPED)]
    left = list(files)
    packs = []
    for number, line in enumerate(spec.read_text().splitlines(), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        words = line.split()
        if len(words) < 3:
            fail(f"{spec}:{number}: want PACK SCREEN PATTERN...")
        name, screen, patterns = words[0], words[1], words[2:]
        taken = []
        for pattern in patterns:
            hits = [f for f in left if pattern == "*" or fnmatch.fnmatchcase(f, pattern)]
            if not hits:
                fail(f"{spec}:{number}: {pattern} matches no asset file that is not in a pack above")
            taken += hits
            left = [f for f in left if f not in hits]
        packs.append({"name": name, "screen": None if screen == "-" else screen, "files": taken})
    if left:
        fail(f"{spec}: not in any pack: {' '.join(left)} (end the list with a * pack)")
    return packs


def check_screens(packs, source, assets):
    """Every asset a screen's source names is in the screen's pack or one above it (sounds of a
    pack no screen waits for may come later: they play once they are there)."""
    order = {p["screen"]: i for i, p in enumerate(packs) if p["screen"]}
    where = {f: i for i, p in enumerate(packs) for f in p["files"]}

    def level(i):
        return bool(packs[i]["screen"] and LEVEL.match(packs[i]["screen"]))
    for rel, screen in SCREEN_SOURCES.items():
        path = source / rel
        if not path.exists():
            continue
        if screen not in order:
            fail(f"packs.txt: no pack for the screen {screen}")
        for name in sorted(set(re.findall(r'"([^"%]+\.(?:png|mp3|plist|ttf|txt))"', path.read_text()))):
            late_sound = name.endswith(".mp3") and not packs[where[name]]["screen"] if name in where else False
            if name in where and where[name] > order[screen] and not late_sound:
                fail(f"packs.txt: {name} (used by {screen}) is in the pack "
                     f"{packs[where[name]]['name']}, which loads after the screen's")
            if name in where and where[name] != order[screen] and level(where[name]) and level(order[screen]):
                fail(f"packs.txt: {name} (used by {screen}) is in the pack of another level, "
                     f"{packs[where[name]]['name']}, which {screen} does not wait for")


def subset_font(path, unicodes):
    try:
        from fontTools import subset
    except ImportError:
        fail("fontTools is missing (Debian package python3-fonttools)")
    with tempfile.TemporaryDirectory() as tmp:
        out = Path(tmp) / path.name
        subset.main([str(path), f"--unicodes={unicodes}", f"--output-file={out}", "--notdef-outline"])
        return out.read_bytes()


def compress(path):
    data = path.read_bytes()
    br = subprocess.run(["brotli", "-c", "-q", "11", str(path)], check=True, capture_output=True).stdout
    gz = gzip.compress(data, 9, mtime=0)
    for ext, packed in ((".br", br), (".gz", gz)):
        if len(packed) < len(data) * 0.99:
            path.with_name(path.name + ext).write_bytes(packed)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True, type=Path)
    ap.add_argument("--source", required=True, type=Path)
    ap.add_argument("--out", required=True, type=Path)
    a = ap.parse_args()
    web = a.source / "platform" / "web"
    assets = a.source / "assets"
    if shutil.which("brotli") is None:
        fail("the brotli command is missing (Debian package brotli)")

    out = a.out
    if out.exists():
        shutil.rmtree(out)
    out.mkdir(parents=True)
    written = {}

    def put(name, data, fixed=False):
        final = name if fixed else hashed_name(name, data)
        (out / final).write_bytes(data)
        written[name] = final
        return final

    packs = read_packs(web / "packs.txt", assets)
    check_screens(packs, a.source, assets)
    site_packs = []
    for p in packs:
        blob, index = bytearray(), []
        for f in p["files"]:
            data = subset_font(assets / f, SUBSETS[f]) if f in SUBSETS else (assets / f).read_bytes()
            index.append([f, len(blob), len(data)])
            blob += data
        url = put(f"assets-{p['name']}.pack", bytes(blob))
        site_packs.append({"name": p["name"], "screen": p["screen"], "url": url, "size": len(blob), "files": index})

    wasm = (a.build / "tavrin.wasm").read_bytes()
    js = (a.build / "tavrin.js").read_bytes()
    site = {"js": put("tavrin.js", js), "wasm": put("tavrin.wasm", wasm), "wasmSize": len(wasm), "packs": site_packs}

    icons = {}
    for key, path in (("icon-192", "platform/icons/tavrin-192.png"), ("icon-512", "platform/icons/tavrin-512.png"),
                      ("icon-maskable-512", "platform/icons/tavrin-maskable-512.png"),
                      ("favicon", "platform/icons/tavrin-32.png"),
                      ("apple-touch-icon", "platform/web/icons/apple-touch-icon.png")):
        icon = a.source / path
        if not icon.exists():
            fail(f"{path} is missing (tools/gen_assets and platform/web/make_icons.py make the icons)")
        icons[key] = put(icon.name, icon.read_bytes())

    manifest = json.loads((web / "manifest.webmanifest").read_text())
    manifest["icons"] = [
        {"src": icons["icon-192"], "sizes": "192x192", "type": "image/png", "purpose": "any"},
        {"src": icons["icon-512"], "sizes": "512x512", "type": "image/png", "purpose": "any"},
        {"src": icons["icon-maskable-512"], "sizes": "512x512", "type": "image/png", "purpose": "maskable"},
    ]
    put("manifest.webmanifest", (json.dumps(manifest, indent=2) + "\n").encode(), fixed=True)

    # The version names the cache of the offline copy: it changes with any file, the page or
    # the worker (the page and the worker keep their names).
    page = (web / "index.html").read_text()
    worker = (web / "sw.js").read_text()
    install_icons = {icons[k] for k in ("icon-192", "icon-512", "icon-maskable-512", "apple-touch-icon")}
    names = sorted(n for n in written.values() if n not in install_icons)
    version = short_hash("\n".join(names + [short_hash(page.encode()), short_hash(worker.encode())]).encode())
    site["cache"] = "tavrin-" + version

    # One theme colour: the manifest's, in the page too.
    theme = manifest["theme_color"]
    if 'name="theme-color" content="TAVRIN_THEME"' not in page:
        fail("index.html: no <meta name=\"theme-color\" content=\"TAVRIN_THEME\">")
    page = page.replace("TAVRIN_THEME", theme)
    page = page.replace("/*TAVRIN_SITE*/null", json.dumps(site, separators=(",", ":")))
    page = page.replace("TAVRIN_APPLE_TOUCH_ICON", icons["apple-touch-icon"])
    page = page.replace("TAVRIN_FAVICON", icons["favicon"])
    put("index.html", page.encode(), fixed=True)

    # The worker caches every file of this version but the install icons (the system keeps its
    # own copy of those), the touch icon (only read when the page is added to a home screen) and
    # the favicon (the browser fetches and keeps that itself); its own text changes with any.
    files = sorted(n for n in written.values() if n != "sw.js" and n not in install_icons and n != icons["favicon"])
    worker = worker.replace('"TAVRIN_VERSION"', json.dumps(version))
    worker = worker.replace("/*TAVRIN_FILES*/[]", json.dumps(["./"] + files, indent=0))
    put("sw.js", worker.encode(), fixed=True)

    for f in sorted(out.iterdir()):
        if f.suffix in COMPRESSED:
            compress(f)
    total = sum(f.stat().st_size for f in out.iterdir() if f.suffix not in (".br", ".gz"))
    print(f"make_site: {out} ({len(written)} files, {total} bytes, version {version})")


if __name__ == "__main__":
    main()
