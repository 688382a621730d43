#!/bin/sh
# SPDX-License-Identifier: MIT
# The screen table (app/ScreenTable.h) against every list that names screens: each row's own
# files, the web build's packs (platform/web/packs.txt, through make_site.py's own reading),
# the screens QA scripts expect and the unit tests' table of ids. The binary given as $1 is not
# used.
set -eu
cd "$(dirname "$0")/.."
exec /usr/bin/python3 - <<'PY'
import re
import sys
from pathlib import Path

root = Path(".")
sys.path.insert(0, "platform/web")
import make_site as site  # noqa: E402

problems = []
table = site.read_screen_table(root)
ids = [r["id"] for r in table]
names = [r["class"] for r in table]
for what, values in (("id", ids), ("class", names)):
    for v in sorted({v for v in values if values.count(v) > 1}):
        problems.append(f"app/ScreenTable.h: two rows with the {what} {v}")
for r in table:
    for ext in (".h", ".cpp"):
        f = root / r["folder"] / (r["class"] + ext)
        if not f.exists():
            problems.append(f"app/ScreenTable.h: {r['class']} has no {f}")
    h = root / r["folder"] / (r["class"] + ".h")
    if h.exists() and not re.search(r"static\s+eng::Scene\s*\*\s*createScene\s*\(\s*\)", h.read_text()):
        problems.append(f"{h}: no static eng::Scene* createScene()")

# The web build: every screen waits for a pack marked wait, every such pack is waited for, and
# the assets each screen's source names come in time (make_site.py stops with the reason).
packs = site.read_packs(root / "platform/web/packs.txt", root / "assets")
site.place_screens(packs, table)
site.check_screens(packs, root, table)

# QA scripts expect screens by their class names.
for qa in sorted(list(root.glob("tests/**/*.qa")) + list(root.glob("assets/qa/*.qa"))):
    for n, line in enumerate(qa.read_text().splitlines(), 1):
        m = re.match(r"\s*expect screen (.*)$", line)
        if m and m.group(1) not in names and m.group(1) != "none":
            problems.append(f"{qa}:{n}: expects the screen {m.group(1)}, which is not in app/ScreenTable.h")

# The unit tests' own table of ids and names.
pairs = dict(re.findall(r"\{ScreenId::(\w+), \"(\w+)\"\}", (root / "tests/unit/test_screen_ids.cpp").read_text()))
for i, cls in pairs.items():
    if dict(zip(ids, names)).get(i) != cls:
        problems.append(f"tests/unit/test_screen_ids.cpp: ScreenId::{i} as {cls}, the table says {dict(zip(ids, names)).get(i)}")

for p in problems:
    print("screen table: " + p, file=sys.stderr)
if problems:
    sys.exit(1)
print(f"screen table: {len(table)} screens, packs, scripts and tests agree")
PY
