// SPDX-License-Identifier: MIT
// Numbers spelled out in the game's languages, as the pieces the voice says one after the
// other: "dos", "mil", "quinientos" for 2500 in Spanish. The words follow CLDR's spell-out
// rules (ICU's %spellout-numbering; tests/spell_icu.test.sh compares them for a table of
// numbers). English is spoken by readAloud::number.
#pragma once
#include <string>
#include <vector>

namespace spell {

/// The pieces of `n` in the language `tag` ("es", "fr", "de", "pt-BR", "ru", "hi", "zh-Hans",
/// "ar"); empty for a language this does not know. `beforeNoun`: the form said in front of a
/// noun ("un" euro, "ein" Euro) where it differs.
std::vector<std::string> number(const std::string& tag, long long n, bool beforeNoun = false);

/// The CLDR plural category of the whole number `n` in `tag`: "zero", "one", "two", "few",
/// "many" or "other".
const char* pluralCategory(const std::string& tag, long long n);

/// The voice clip that says one piece: "n_" and the piece's bytes in hex ("n_646f73" for
/// "dos"), so clip file names stay plain ASCII in every language.
std::string clipName(const std::string& piece);

}  // namespace spell
