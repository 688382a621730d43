#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Makes app/locale_table.h: how each of the game's languages writes numbers and money, from
Debian's CLDR (unicode-cldr-core, /usr/share/unicode/cldr): digits, decimal and group marks,
minimum grouping digits, the currency pattern, each currency's symbol in that language, the
likely region of the language and the currency of every region.

Usage: gen_locale_table.py [CLDR_DIR] > app/locale_table.h
"""
import os
import sys
import xml.etree.ElementTree as ET

cldr = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode/cldr/common"

# The game's languages: tag, CLDR locale.
LANGUAGES = [("en", "en"), ("es", "es"), ("fr", "fr"), ("de", "de"), ("pt-BR", "pt_BR"), ("ru", "ru"),
             ("hi", "hi"), ("zh-Hans", "zh_Hans"), ("ar", "ar")]
# Currencies a grown-up can choose: the usual ones of the languages' regions and a few more.
CURRENCIES = ["USD", "EUR", "GBP", "BRL", "RUB", "INR", "CNY", "EGP", "SAR", "AED", "MXN", "ARS", "COP",
              "CAD", "CHF", "MAD"]

_cache = {}


def load(locale):
    if locale not in _cache:
        path = os.path.join(cldr, "main", locale + ".xml")
        _cache[locale] = ET.parse(path).getroot() if os.path.exists(path) else None
    return _cache[locale]


parents = {}
for el in ET.parse(os.path.join(cldr, "supplemental", "supplementalData.xml")).getroot().iter("parentLocale"):
    for loc in el.get("locales").split():
        parents[loc] = el.get("parent")


def chain(locale):
    out = []
    while locale:
        out.append(locale)
        if locale == "root":
            break
        locale = parents.get(locale) or (locale.rsplit("_", 1)[0] if "_" in locale else "root")
    return out


def find(locale, path, pred=None):
    for loc in chain(locale):
        root = load(loc)
        if root is None:
            continue
        for el in root.findall(path):
            if el.get("alt") or el.get("draft") == "unconfirmed":
                continue
            if pred is None or pred(el):
                return el
    return None


numbering = {}
for el in ET.parse(os.path.join(cldr, "supplemental", "numberingSystems.xml")).getroot().iter("numberingSystem"):
    if el.get("type") == "numeric":
        numbering[el.get("id")] = el.get("digits")

likely = {}
for el in ET.parse(os.path.join(cldr, "supplemental", "likelySubtags.xml")).getroot().iter("likelySubtag"):
    likely[el.get("from")] = el.get("to")

region_currency = {}
for region in ET.parse(os.path.join(cldr, "supplemental", "supplementalData.xml")).getroot().iter("region"):
    iso = region.get("iso3166")
    for cur in region.findall("currency"):
        if cur.get("to") is None and cur.get("tender") != "false" and iso not in region_currency:
            region_currency[iso] = cur.get("iso4217")


def c_str(s):
    """A C string literal; hex escapes end their piece so no digit after them joins in."""
    out = []
    for c in s:
        if 32 <= ord(c) < 127 and c not in '"\\':
            out.append(c)
        else:
            out.append('" "' + "".join("\\x%02x" % b for b in c.encode("utf-8")) + '" "')
    return ('"' + "".join(out) + '"').replace('"" ', "").replace(' ""', "")


rows = []
for tag, loc in LANGUAGES:
    ns_el = find(loc, "numbers/defaultNumberingSystem")
    ns = ns_el.text if ns_el is not None else "latn"
    sym = find(loc, "numbers/symbols", lambda e: e.get("numberSystem") == ns and e.find("decimal") is not None)
    decimal, group = sym.find("decimal").text, sym.find("group").text
    mgd = find(loc, "numbers/minimumGroupingDigits")
    mgd = int(mgd.text) if mgd is not None else 1
    # the standard pattern of this numbering system (the first without a type)
    pattern = None
    for l in chain(loc):
        root = load(l)
        if root is None:
            continue
        for cf in root.findall("numbers/currencyFormats"):
            if cf.get("numberSystem") != ns:
                continue
            for length in cf.findall("currencyFormatLength"):
                if length.get("type"):
                    continue
                for f in length.findall("currencyFormat"):
                    if f.get("type") == "standard":
                        p = f.find("pattern")
                        if p is not None and not p.get("alt"):
                            pattern = p.text
                            break
                if pattern:
                    break
            if pattern:
                break
        if pattern:
            break
    pattern = pattern.split(";")[0]
    digits = numbering.get(ns, "0123456789")
    lang = tag.split("-")[0]
    region = (likely.get(loc) or likely.get(lang) or "").split("_")[-1]
    if tag == "pt-BR":
        region = "BR"
    symbols = []
    for cur in CURRENCIES:
        s = find(loc, "numbers/currencies/currency", lambda e, c=cur: e.get("type") == c and e.find("symbol") is not None)
        std = None
        narrow = None
        if s is not None:
            for el in s.findall("symbol"):
                if el.get("alt") is None and std is None:
                    std = el.text
                elif el.get("alt") == "narrow":
                    narrow = el.text
        if narrow is None:
            n = find("root", "numbers/currencies/currency", lambda e, c=cur: e.get("type") == c)
            if n is not None:
                for el in n.findall("symbol"):
                    if el.get("alt") == "narrow":
                        narrow = el.text
        symbol = std or cur
        # A bare code reads poorly for a child: the narrow sign ("₽") when there is one.
        if symbol.isalpha() and symbol.isascii() and narrow:
            symbol = narrow
        symbols.append(symbol)
    rows.append((tag, digits, decimal, group, mgd, pattern, region, region_currency.get(region, "USD"), symbols))

print("// SPDX-License-Identifier: MIT")
print("// Generated by tools/text/gen_locale_table.py from CLDR (unicode-cldr-core); do not edit.")
print("#pragma once")
print("")
print("// clang-format off")
print("namespace localeTable {")
print("")
print("constexpr int kCurrencyCount = %d;" % len(CURRENCIES))
print("constexpr const char* kCurrencies[kCurrencyCount] = {%s};" % ", ".join('"%s"' % c for c in CURRENCIES))
print("")
print("struct Numbers {")
print("    const char* tag;")
print("    const char* digits[10];  // zero to nine")
print("    const char* decimal;")
print("    const char* group;")
print("    int minimumGroupingDigits;")
print("    const char* currencyPattern;  // CLDR pattern, e.g. \"#,##0.00\\u00a0\\u00a4\"")
print("    const char* region;           // the language's likely region")
print("    const char* currency;         // that region's currency")
print("    const char* symbols[kCurrencyCount];")
print("};")
print("")
print("constexpr Numbers kNumbers[] = {")
for tag, digits, decimal, group, mgd, pattern, region, currency, symbols in rows:
    print("    {%s," % c_str(tag))
    print("     {%s}," % ", ".join(c_str(d) for d in digits))
    print("     %s, %s, %d, %s, %s, %s," % (c_str(decimal), c_str(group), mgd, c_str(pattern), c_str(region), c_str(currency)))
    print("     {%s}}," % ", ".join(c_str(s) for s in symbols))
print("};")
print("")
print("struct RegionCurrency {")
print("    const char* region;")
print("    const char* currency;")
print("};")
print("constexpr RegionCurrency kRegionCurrencies[] = {")
items = [(r, c) for r, c in sorted(region_currency.items()) if c in CURRENCIES]
for i in range(0, len(items), 6):
    print("    " + " ".join('{"%s", "%s"},' % rc for rc in items[i:i + 6]))
print("};")
print("")
print("}  // namespace localeTable")
print("// clang-format on")
