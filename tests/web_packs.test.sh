#!/bin/sh
# SPDX-License-Identifier: MIT
# The web build's packs per language and currency (platform/web/make_site.py's own split): for
# every language and currency, the packs everyone gets and that language's and currency's parts
# hold each file the asset reader's search path (language folder, currency folder, base) finds,
# in the pack of packs.txt the base name belongs to, and no file of another language or
# currency. Then a small tree of its own: a file only a language has goes to the pack its name
# matches. The binary given as $1 is not used.
set -eu
cd "$(dirname "$0")/.."
exec /usr/bin/python3 - <<'PY'
import fnmatch
import re
import sys
import tempfile
from pathlib import Path

root = Path(".")
sys.path.insert(0, "platform/web")
import make_site as site  # noqa: E402
problems = []


def split(assets, packs_txt):
    packs = site.read_packs(packs_txt, assets)
    return packs, site.split_packs(packs, site.read_layers(assets))


def found(files, layers, name):
    """The file of `files` the search path finds for `name` (None: none)."""
    for layer in layers:
        if f"{layer}/{name}" in files:
            return f"{layer}/{name}"
    return name if name in files else None


def check_tree(assets, packs_txt, where):
    packs, parts = split(assets, packs_txt)
    layers = site.read_layers(assets)
    files = set(site.asset_files(assets))
    base = [f for p in packs for f in p["files"]]
    names = sorted(set(base) | {f for kind in layers.values() for files in kind.values() for f in files})
    choices = [(lang, cur) for lang in list(layers["lang"]) + ["en"] for cur in list(layers["currency"]) + ["USD"]]
    for lang, cur in choices:
        chosen = {"lang": lang, "currency": cur}
        got = {}
        for p in parts:
            if p["kind"] is None or p["variant"] == chosen[p["kind"]]:
                for f in p["files"]:
                    got[f] = p["base"] or p["name"]
        search = [f"lang/{lang}"] * (lang != "en") + [f"currency/{cur}"]
        own_voice = any(f.startswith(f"lang/{lang}/voice/") for f in files)
        for name in names:
            path = found(files, search, name)
            if path is None:
                continue
            # A money layer comes with the picture it is drawn over.
            pack = packs[site.pattern_pack(packs, re.sub(r"^money/(rtl/)?", "", name))]["name"]
            # A language with a voice of its own never says the base's clips.
            if own_voice and path == name and any(fnmatch.fnmatchcase(name, w) for w in site.REPLACED_WHOLE["lang"]):
                if path in got:
                    problems.append(f"{where} {lang}/{cur}: the base clip {name} comes though the language has its voice")
                continue
            if got.get(path) != pack:
                problems.append(f"{where} {lang}/{cur}: {name} is found as {path}, which "
                                + (f"comes in {got[path]}, not {pack}" if path in got else "comes in no pack"))
        for f in got:
            parts_of = f.split("/")
            if site.layer_file(f) and parts_of[1] != chosen[parts_of[0]]:
                problems.append(f"{where} {lang}/{cur}: {f} of another {parts_of[0]} comes too")
    return parts


check_tree(root / "assets", root / "platform/web/packs.txt", "assets")

with tempfile.TemporaryDirectory() as tmp:
    t = Path(tmp) / "assets"
    for f in ["a.png", "b.png", "note.png", "voice/one.opus", "voice/clips.txt", "lang/xx/a.png", "lang/xx/only_xx.png",
              "lang/xx/voice/one.opus", "lang/yy/b.png", "currency/EUR/note.png"]:
        (t / f).parent.mkdir(parents=True, exist_ok=True)
        (t / f).write_bytes(f.encode())
    (t.parent / "packs.txt").write_text("first S [ao]*.png voice/clips.txt\nvoice - voice/*\nrest R *\n")
    parts = {p["name"]: p["files"] for p in check_tree(t, t.parent / "packs.txt", "fixture")}
    want = {
        "first": ["voice/clips.txt"], "first.lang-en": ["a.png"], "first.lang-xx": ["lang/xx/a.png", "lang/xx/only_xx.png"],
        "first.lang-yy": ["a.png"], "voice": [], "voice.lang-en": ["voice/one.opus"],
        "voice.lang-xx": ["lang/xx/voice/one.opus"], "voice.lang-yy": ["voice/one.opus"],
        "rest": [], "rest.lang-en": ["b.png"], "rest.lang-xx": ["b.png"], "rest.lang-yy": ["lang/yy/b.png"],
        "rest.currency-EUR": ["currency/EUR/note.png"], "rest.currency-USD": ["note.png"],
    }
    if parts != want:
        problems.append(f"fixture: the parts are {parts}, not {want}")

for p in problems:
    print("web packs: " + p, file=sys.stderr)
if problems:
    sys.exit(1)
print("web packs: each language and currency gets what the search path finds, and nothing of the others")
PY
