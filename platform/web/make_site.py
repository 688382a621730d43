#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Builds the web site of the game: the page, the code and the asset packs under content-hashed
names, the web app manifest, the icons, the service worker, and a .br and .gz copy of every file
that compresses.

  make_site.py --build DIR --source DIR --out DIR

DIR/tavrin.js and DIR/tavrin.wasm come from the Emscripten link; the assets, packs.txt, the page,
the service worker and the icons from the source tree. OUT is emptied first. Each pack of
packs.txt comes as a part for everyone and a part per language and per currency (split_packs).
"""
import argparse
import concurrent.futures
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
SKIPPED = ["qa/*", "*.md", "fonts/fallback/*", "lang/fit-*.txt"]
# Folders of files that take the place of base files for one language or one currency (the
# asset reader's layers). Each pack comes in a part every visitor gets and, for each language
# and each currency, a part of its own: that one's files of the pack, and the base files of the
# pack that another one replaces and it does not. The base folder's own language and currency
# are parts like the others: a visitor gets only the chosen language's and currency's.
LAYER_KINDS = {"lang": "en", "currency": "USD"}
# Base files that a language with any file of the same folder replaces all of: a language with
# a voice of its own says only its own clips (the English number pieces are said in English
# only, app/ReadAloud.cpp).
REPLACED_WHOLE = {"lang": ["voice/*.opus"]}
# The voice's clips are Ogg Opus. A browser that cannot decode that (older Safari) fetches each
# pack with clips in a copy of its own instead: the clips as mono mp3 at 48 kbit/s with LAME's
# gapless header (a frame at 32 kHz large enough for it), under the same names (decodeAudioData
# goes by the bytes, not the name). Made from the Opus, kept in the build folder by content.
MP3_COPIES = "*voice/*.opus"
MP3_KBPS = 48
# Fonts the web build ships with only the characters the game draws with them: the sketchy digit
# font shows PIN digits and "*" only (the "DUSTY Muffin.ttf" labels of the card set-up and the
# cash machine); its full character set is 6 times the size.
SUBSETS = {"fonts/CabinSketch-Bold.ttf": "U+0020-0040"}
# Files that keep their name (the page's address, the worker's address, the manifest it links).
FIXED = {"index.html", "sw.js", "manifest.webmanifest"}
# A level's screen waits for its own pack and those before the levels, not for another level's.
LEVEL = re.compile(r"level_[0-9]+$")
COMPRESSED = {".html", ".js", ".wasm", ".pack", ".webmanifest", ".json", ".svg"}

# Source files outside the screens and the first screen that needs their assets (the launch
# reads its files before the splash; the dialogs and the grown-ups' gate can show over the main
# menu and every screen after it). Each screen's own FOLDER/CLASS.cpp comes from the table.
APP_SOURCES = {
    "app/GameApp.cpp": "SplashScreen",
    "app/GameDialog.cpp": "Main_Screen",
    "app/GrownUpGate.cpp": "Main_Screen",
    "app/GrownUpsCorner.cpp": "Main_Screen",
    "app/OverlayLayer.cpp": "Main_Screen",
}
SCREEN_TABLE = "app/ScreenTable.h"
SCREEN_ROW = re.compile(r"^\s+X\(\s*(\w+),\s*(\w+),\s*([a-z]+),\s*(\w+)\s*\)", re.M)


def read_screen_table(source):
    """The rows of the screen table: [{"id", "class", "folder", "pack"}], in its order."""
    path = source / SCREEN_TABLE
    rows = [dict(zip(("id", "class", "folder", "pack"), m)) for m in SCREEN_ROW.findall(path.read_text())]
    if not rows:
        fail(f"{SCREEN_TABLE}: no row X(ID, CLASS, FOLDER, PACK)")
    return rows


def screen_sources(table):
    """Source file -> the screen whose pack its assets must be in by then."""
    names = {r["class"] for r in table}
    for rel, screen in APP_SOURCES.items():
        if screen not in names:
            fail(f"make_site.py: {rel} is given the screen {screen}, which is not in {SCREEN_TABLE}")
    sources = {f"{r['folder']}/{r['class']}.cpp": r["class"] for r in table}
    sources.update(APP_SOURCES)
    return sources


def place_screens(packs, table):
    """Each pack's "screens": every screen of the table that waits for it. The screen packs.txt
    names for a pack must be one of them; a pack marked - is waited for by none."""
    by_name = {p["name"]: p for p in packs}
    pack_of = {r["class"]: r["pack"] for r in table}
    for p in packs:
        p["screens"] = []
        if p["screen"] and pack_of.get(p["screen"]) != p["name"]:
            where = pack_of.get(p["screen"])
            fail(f"packs.txt: the pack {p['name']} names the screen {p['screen']}, which "
                 + (f"{SCREEN_TABLE} gives the pack {where}" if where else f"is not in {SCREEN_TABLE}"))
    for r in table:
        pack = by_name.get(r["pack"])
        if not pack:
            fail(f"{SCREEN_TABLE}: the screen {r['class']} waits for the pack {r['pack']}, which packs.txt lacks")
        if not pack["screen"]:
            fail(f"{SCREEN_TABLE}: the screen {r['class']} waits for the pack {r['pack']}, marked - in packs.txt")
        pack["screens"].append(r["class"])


def fail(message):
    print("make_site: " + message, file=sys.stderr)
    sys.exit(1)


def short_hash(data):
    return hashlib.sha256(data).hexdigest()[:12]


def hashed_name(name, data):
    stem, dot, ext = name.rpartition(".")
    return f"{stem}.{short_hash(data)}.{ext}" if dot else f"{name}.{short_hash(data)}"


def without_comment_lines(page):
    """The page with its script's whole-line // comments left out: they are for the source, and
    every visitor would download them before the game starts."""
    head, tag, rest = page.partition("<script>")
    script, end, tail = rest.partition("</script>")
    if not end:
        return page
    kept = [line for line in script.split("\n") if not line.lstrip().startswith("//")]
    return head + tag + "\n".join(kept) + end + tail


def asset_files(assets):
    files = sorted(str(p.relative_to(assets)) for p in assets.rglob("*") if p.is_file())
    return [f for f in files if not any(fnmatch.fnmatchcase(f, s) for s in SKIPPED)]


def layer_file(name):
    """Whether the asset path is in a language's or a currency's folder."""
    parts = name.split("/")
    return len(parts) > 2 and parts[0] in LAYER_KINDS


def read_layers(assets):
    """{kind: {variant: [file relative to the variant's folder]}} for every folder of
    LAYER_KINDS (assets/lang/es/, assets/currency/EUR/)."""
    layers, every = {}, asset_files(assets)
    for kind, default in LAYER_KINDS.items():
        layers[kind] = {}
        for folder in sorted(p for p in (assets / kind).glob("*") if p.is_dir()):
            if folder.name == default:
                fail(f"assets/{kind}/{default}: the base folder's files are {default}'s")
            files = [f for f in every if f.startswith(f"{kind}/{folder.name}/")]
            layers[kind][folder.name] = [f[len(kind) + len(folder.name) + 2:] for f in files]
    return layers


def owner(name):
    """The picture a money layer ("money/NAME", "money/rtl/NAME") is drawn over: the layer goes
    in that picture's pack, so the two show together. Any other name is its own."""
    for prefix in ("money/rtl/", "money/"):
        if name.startswith(prefix):
            return name[len(prefix):]
    return name


def pattern_pack(spec_packs, name):
    """The index of the first pack whose patterns take `name` (the * pack takes any)."""
    name = owner(name)
    for i, p in enumerate(spec_packs):
        if any(pat == "*" or fnmatch.fnmatchcase(name, pat) for pat in p["patterns"]):
            return i
    return None


def read_packs(spec, assets):
    files = [f for f in asset_files(assets) if not layer_file(f)]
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
        packs.append({"name": name, "screen": None if screen == "-" else screen, "files": taken, "patterns": patterns})
    if left:
        fail(f"{spec}: not in any pack: {' '.join(left)} (end the list with a * pack)")
    return packs


def split_packs(packs, layers):
    """The packs as the site has them: each pack of packs.txt, less the files a language or a
    currency replaces, then its part for each language and currency (none when empty). A part
    has "base" (its pack's name), "kind" and "variant"; its "files" are asset paths."""
    base = [f for p in packs for f in p["files"]]
    whole = {kind: [f for f in base if any(fnmatch.fnmatchcase(f, w) for w in REPLACED_WHOLE.get(kind, []))]
             for kind in layers}

    def has(kind, variant):
        """The base files the variant replaces."""
        files = set(layers[kind].get(variant, []))
        folders = {f.rsplit("/", 1)[0] for f in files if "/" in f}
        return files | {f for f in whole[kind] if f.rsplit("/", 1)[0] in folders}
    replaced = {kind: {f for v in variants for f in has(kind, v)} for kind, variants in layers.items()}
    out = []
    for i, p in enumerate(packs):
        common = [f for f in p["files"] if not any(f in r for r in replaced.values())]
        out.append({**p, "files": common, "base": None, "kind": None, "variant": None})
        for kind, variants in layers.items():
            own = {v: [f"{kind}/{v}/{f}" for f in files if pattern_pack(packs, f) == i] for v, files in variants.items()}
            names = dict(own, **{LAYER_KINDS[kind]: []})
            for v in sorted(names):
                mine = has(kind, v)
                files = sorted(names[v] + [f for f in p["files"] if f in replaced[kind] and f not in mine])
                if files:
                    out.append({"name": f"{p['name']}.{kind}-{v}", "screen": p["screen"], "files": files,
                                "base": p["name"], "kind": kind, "variant": v})
    return out


def check_screens(packs, source, table):
    """Every asset a screen's source names is in the screen's pack or one above it (sounds of a
    pack no screen waits for may come later: they play once they are there)."""
    order = {name: i for i, p in enumerate(packs) for name in p["screens"]}
    where = {f: i for i, p in enumerate(packs) for f in p["files"]}

    def level(i):
        return bool(packs[i]["screen"] and LEVEL.match(packs[i]["screen"]))
    for rel, screen in screen_sources(table).items():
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


def mp3_copies(files, assets, cache):
    """Asset path -> the bytes of its mp3 copy, for every file of `files` that has one."""
    lame = subprocess.run(["lame", "--version"], check=True, capture_output=True, text=True).stdout.splitlines()[0]
    cache.mkdir(parents=True, exist_ok=True)

    def one(f):
        data = (assets / f).read_bytes()
        path = cache / (hashlib.sha256(lame.encode() + data).hexdigest() + ".mp3")
        if not path.exists():
            with tempfile.TemporaryDirectory() as tmp:
                t = Path(tmp)
                (t / "in.opus").write_bytes(data)
                subprocess.run(["opusdec", "--quiet", "--rate", "32000", str(t / "in.opus"), str(t / "in.wav")],
                               check=True, stdout=subprocess.DEVNULL)
                subprocess.run(["lame", "--quiet", "--noreplaygain", "-q", "2", "-m", "m", "-b", str(MP3_KBPS),
                                "--resample", "32", str(t / "in.wav"), str(t / "out.mp3")], check=True)
                (t / "out.mp3").replace(path)
        return f, path.read_bytes()

    wanted = sorted({f for f in files if fnmatch.fnmatchcase(f, MP3_COPIES)})
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        return dict(pool.map(one, wanted))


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
    table = read_screen_table(a.source)
    place_screens(packs, table)
    check_screens(packs, a.source, table)
    layers = read_layers(assets)
    site_packs = []
    split = split_packs(packs, layers)
    if shutil.which("opusdec") is None or shutil.which("lame") is None:
        fail("opusdec or lame is missing (Debian packages opus-tools, lame)")
    mp3 = mp3_copies([f for p in split for f in p["files"]], assets, a.build / "voice-mp3")
    copies = set()

    def pack(name, files, read):
        """The pack's file: its index (a "SIZE PATH" line for each file, then an empty line),
        then the files one after the other (index.html's tavrinPackIndex reads it)."""
        datas = [read(f) for f in files]
        for f in files:
            if "\n" in f or not f:
                fail(f"{f!r}: an asset path in a pack is one line")
        index = "".join(f"{len(d)} {f}\n" for f, d in zip(files, datas)) + "\n"
        blob = index.encode() + b"".join(datas)
        return put(f"assets-{name}.pack", blob), len(blob)

    for p in split:
        url, size = pack(p["name"], p["files"],
                         lambda f: subset_font(assets / f, SUBSETS[f]) if f in SUBSETS else (assets / f).read_bytes())
        entry = {"name": p["name"], "screen": p["screen"], "screens": p.get("screens", []), "url": url, "size": size}
        # A pack no screen waits for has its names in the page: its files stand empty until it
        # comes (index.html's placeholders). The others' names come with them.
        if not p["screen"]:
            entry["names"] = p["files"]
        if p["kind"]:
            entry.update(base=p["base"], kind=p["kind"], variant=p["variant"], screens=[])
        if any(f in mp3 for f in p["files"]):
            url, size = pack(p["name"] + ".mp3", p["files"], lambda f: mp3[f] if f in mp3 else (assets / f).read_bytes())
            entry["mp3"] = {"url": url, "size": size}
            copies.add(url)
        site_packs.append(entry)

    wasm = (a.build / "tavrin.wasm").read_bytes()
    js = (a.build / "tavrin.js").read_bytes()
    site = {"js": put("tavrin.js", js), "wasm": put("tavrin.wasm", wasm), "wasmSize": len(wasm), "packs": site_packs,
            "variants": {kind: sorted(list(v) + [LAYER_KINDS[kind]]) for kind, v in layers.items()},
            "defaults": LAYER_KINDS}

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
    put("index.html", without_comment_lines(page).encode(), fixed=True)

    # The worker caches every file of this version but the install icons (the system keeps its
    # own copy of those), the touch icon (only read when the page is added to a home screen) and
    # the favicon (the browser fetches and keeps that itself); its own text changes with any.
    # A language's or a currency's packs, and the mp3 copies, are kept once the page has fetched
    # them (and a new version brings the new ones of those kept), not fetched for the copy.
    parts = {p["url"] for p in site_packs if p.get("kind")} | copies
    files = sorted(n for n in written.values()
                   if n != "sw.js" and n not in install_icons and n != icons["favicon"] and n not in parts)
    worker = worker.replace('"TAVRIN_VERSION"', json.dumps(version))
    worker = worker.replace("/*TAVRIN_FILES*/[]", json.dumps(["./"] + files, indent=0))
    worker = worker.replace("/*TAVRIN_PARTS*/[]", json.dumps(sorted(parts), indent=0))
    put("sw.js", worker.encode(), fixed=True)

    for f in sorted(out.iterdir()):
        if f.suffix in COMPRESSED:
            compress(f)
    total = sum(f.stat().st_size for f in out.iterdir() if f.suffix not in (".br", ".gz"))
    print(f"make_site: {out} ({len(written)} files, {total} bytes, version {version})")


if __name__ == "__main__":
    main()
