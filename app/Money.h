// SPDX-License-Identifier: MIT
// Numbers and money as the game's language writes them (CLDR, app/locale_table.h): its digits,
// group mark and grouping, and where the currency's sign stands ("2.500 €", "R$ 2.500",
// "₹2,500"). English keeps the game's own plain form ("$2500") letter for letter.
#pragma once
#include <string>

namespace money {

/// A whole number: "2500" (English), "2.500" (German), "٢٬٥٠٠" (Arabic).
std::string number(long long n);
/// A whole amount in the chosen currency: "$2500", "2.500 €", "R$ 2.500", "₹2,500".
std::string amount(long long n);
/// The sign of the chosen currency in the chosen language ("$", "€", "R$", "₽").
std::string symbol();
/// The same for a given language index (lang::all()) and currency code.
std::string number(long long n, int language);
std::string amount(long long n, int language, const std::string& currency);
std::string symbol(int language, const std::string& currency);

}  // namespace money
