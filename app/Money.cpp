// SPDX-License-Identifier: MIT
#include "Money.h"

#include <string_view>

#include "Language.h"
#include "locale_table.h"

namespace money {

namespace {

// Writes whole numbers and amounts from the rows of the locale table. A language index leads to a
// row, the row's currency pattern gives the group sizes for number(), and amount() puts that
// number and the currency's sign into the same pattern. English leaves this path early and stays
// ungrouped with the sign in front. An index out of range counts as English, en-XA uses the
// English row, and a tag without a row gets the first one.
const localeTable::Numbers& numbersOf(int language) {
    const auto& langs = lang::all();
    std::string tag = language >= 0 && language < int(langs.size()) ? langs[size_t(language)].tag : "en";
    if (tag == "en-XA") tag = "en";
    for (const auto& n : localeTable::kNumbers)
        if (tag == n.tag) return n;
    return localeTable::kNumbers[0];
}

// Group sizes from a pattern such as "#,##,##0.00": primary 3, secondary 2.
void groupSizes(std::string_view pattern, int& primary, int& secondary) {
    // The decimals are cut off first, so only whole digits are counted. A pattern without a comma
    // leaves both sizes 0, which turns grouping off.
    pattern = pattern.substr(0, pattern.find('.'));
    const size_t last = pattern.rfind(',');
    primary = secondary = 0;
    if (last == std::string_view::npos) return;
    auto digitsIn = [](std::string_view s) {
        int n = 0;
        for (char c : s) n += c == '#' || c == '0';
        return n;
    };
    primary = digitsIn(pattern.substr(last + 1));
    const size_t before = pattern.rfind(',', last - 1);
    // With one comma, as in "#,##0", all groups have the primary size. The test for 0 is needed
    // because `last - 1` would then wrap round and find the same comma again.
    secondary = before == std::string_view::npos || last == 0
                    ? primary
                    : digitsIn(pattern.substr(before + 1, last - before - 1));
}

}  // namespace

std::string number(long long n, int language) {
    const localeTable::Numbers& t = numbersOf(language);
    const bool english = std::string_view(t.tag) == "en";
    // Negated as unsigned, so the smallest long long does not overflow.
    unsigned long long u =
        n < 0 ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    std::string plain = std::to_string(u);
    int primary = 0, secondary = 0;
    // With a primary size of 3 and a minimum of 2, 2500 stays whole (4 < 5) but 25000 is grouped.
    groupSizes(t.currencyPattern, primary, secondary);
    // English: the game's own form, no group marks.
    const bool group = !english && primary > 0 && int(plain.size()) >= primary + t.minimumGroupingDigits;
    std::string out;
    const int len = int(plain.size());
    for (int i = 0; i < len; ++i) {
        out += t.digits[plain[size_t(i)] - '0'];
        const int left = len - 1 - i;  // digits still to come
        if (!group || left == 0) continue;
        // Sizes 3 and 2 with 1234567: marks follow the digits that leave 5 and 3 to come, giving
        // "12,34,567".
        if (left == primary || (left > primary && (left - primary) % secondary == 0)) out += t.group;
    }
    if (n < 0) out = (std::string_view(t.tag) == "ar" ? "\u061c-" : "-") + out;  // CLDR's minus signs
    return out;
}

// symbols runs parallel to kCurrencies, so the two must keep the same order. An unknown code is
// shown as it is.
std::string symbol(int language, const std::string& currency) {
    const localeTable::Numbers& t = numbersOf(language);
    for (int i = 0; i < localeTable::kCurrencyCount; ++i)
        if (currency == localeTable::kCurrencies[i]) return t.symbols[i];
    return currency;
}

std::string amount(long long n, int language, const std::string& currency) {
    const localeTable::Numbers& t = numbersOf(language);
    const std::string sign = symbol(language, currency);
    if (std::string_view(t.tag) == "en") return sign + number(n, language);  // "$2500", "$-5"
    // The pattern around its number part: "¤#,##0.00", "#,##0.00 ¤", "¤ #,##0.00".
    const std::string_view pattern = t.currencyPattern;
    // Everything from the first to the last digit place is replaced, so the pattern's decimals go
    // too: "#,##0.00 ¤" with 2500 in German becomes "2.500 ¤", then "2.500 €".
    const size_t first = pattern.find_first_of("#0"), last = pattern.find_last_of("#0");
    std::string out;
    out.append(pattern.substr(0, first));
    out += number(n, language);
    out.append(pattern.substr(last + 1));
    const std::string mark = "\u00a4";
    // The mark is two bytes in UTF-8, hence a string search and its size in the replacement.
    if (size_t at = out.find(mark); at != std::string::npos) out.replace(at, mark.size(), sign);
    return out;
}

// The short forms read the current choice at each call, so a text made before a switch has to be
// made again.
std::string number(long long n) { return number(n, lang::currentIndex()); }
std::string amount(long long n) { return amount(n, lang::currentIndex(), lang::currency()); }
std::string symbol() { return symbol(lang::currentIndex(), lang::currency()); }

}  // namespace money
