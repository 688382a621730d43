#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The message catalogues: po/tavrin.pot holds exactly the texts marked in the code and the
# generators (xgettext); every po/LL.po passes msgfmt --check and is translated in full (no
# untranslated or fuzzy message); the CLDR table of numbers and money is what its generator makes.
#   tests/po_check.test.sh [TAVRIN]      (the binary is not used)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
fails=0
tools/text/update_po.sh --check || fails=$((fails + 1))
for po in po/*.po; do
    stats=$(LC_ALL=C msgfmt --check --statistics -o /dev/null "$po" 2>&1) || { echo "FAIL: $po: $stats" >&2; fails=$((fails + 1)); continue; }
    echo "$po: $stats"
    case "$stats" in
        *untranslated* | *fuzzy*) echo "FAIL: $po is not translated in full" >&2; fails=$((fails + 1)) ;;
    esac
done
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
/usr/bin/python3 tools/text/gen_pseudo_po.py po/tavrin.pot >"$tmp"
cmp -s "$tmp" po/en-XA.po || { echo "FAIL: po/en-XA.po differs from what tools/text/gen_pseudo_po.py makes" >&2; fails=$((fails + 1)); }
/usr/bin/python3 tools/text/gen_locale_table.py >"$tmp"
cmp -s "$tmp" app/locale_table.h || { echo "FAIL: app/locale_table.h differs from what tools/text/gen_locale_table.py makes" >&2; fails=$((fails + 1)); }
[ $fails -eq 0 ] || exit 1
echo "po: every catalogue complete and up to date"
