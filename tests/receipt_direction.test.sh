#!/bin/sh
# SPDX-License-Identifier: MIT
# The receipt's line reads the language's way (headless screenshots after a mini statement):
# "CASH" then the money at its right in English, the money at the left of its label in Arabic,
# in the money's own sign (the dollar, the euro, the Egyptian pound), none left at the other end.
#   tests/receipt_direction.test.sh TAVRIN
set -u
. "$(dirname "$0")/lib/setup.sh"
setup_test "$1" receipt-direction /usr/bin/python3

. "$(dirname "$0")/lib/atm_play.sh"

# The card, the PIN 0000, "Mini Statement", the card taken back: the receipt comes out.
{
    atm_menu_qa
    cat <<'QA'
wait 2.2
tap 295 560
wait 4.5
tap 660 519
wait 1.5
screenshot receipt.png
QA
} >"$work/receipt.qa"

# case language(store id, 0 = English) currency(ISO 4217 number, 0 = the language's) side
cases='en-usd 0 0 right
en-eur 0 978 right
ar-egp 9 0 left
ar-usd 9 840 left
ar-eur 9 978 left'
echo "$cases" | while read -r id language currency side; do
    mkdir -p "$work/$id"
    {
        echo "tavrin-store 1"
        [ "$currency" = 0 ] || echo "i currency $currency"
        [ "$language" = 0 ] || echo "i language $language"
        echo "end"
    } >"$work/$id/store"
    (cd "$work/$id" && "$tavrin" --headless --script "$work/receipt.qa" --data-dir "$work/$id" >/dev/null) ||
        { echo "FAIL: $id: the script failed" >&2; echo x >>"$work/failed"; continue; }
    # The money's green ink on the receipt's CASH line (the receipt is 130 x 180 about (670, 675)).
    /usr/bin/python3 - "$work/$id/receipt.png" "$side" "$id" <<'PY' || echo x >>"$work/failed"
import sys
from PIL import Image
path, side, name = sys.argv[1:]
im = Image.open(path).convert("RGB")
left, top = 670 - 65, (1024 - 675) - 90
xs = [x for y in range(top + 110, top + 134) for x in range(left + 6, left + 124)
      if (lambda p: p[1] > p[0] + 40 and p[1] > p[2] + 40 and p[1] < 170)(im.getpixel((x, y)))]
if len(xs) < 12:
    sys.exit(f"FAIL: {name}: no money on the receipt's line ({len(xs)} green pixels)")
middle = left + 65
on_left = sum(1 for x in xs if x < middle)
on_right = len(xs) - on_left
if (side == "left" and on_right) or (side == "right" and on_left):
    sys.exit(f"FAIL: {name}: the money stands {on_left} px at the left, {on_right} px at the right; "
             f"wanted all at the {side}")
print(f"{name}: the money at the {side} ({len(xs)} px)")
PY
done
[ ! -f "$work/failed" ] || exit 1
echo "receipt direction: the money at the end the language reads to"
