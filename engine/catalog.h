// SPDX-License-Identifier: MIT
// A message catalogue read from a compiled gettext file (.mo).
//
// Our own small reader rather than libintl: the web build has no libintl and no ICU, and the
// game needs only lookups by message (with context) and plural forms of a few kinds, which a
// few dozen lines do the same way on every platform.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng {

class Catalog {
public:
    /// Reads a .mo file's bytes (either byte order). False, leaving the catalogue empty, when
    /// the bytes are not a well-formed catalogue.
    bool load(const std::vector<uint8_t>& bytes);
    void clear();
    bool empty() const { return messages_.empty(); }
    size_t size() const { return messages_.size(); }

    /// The translation of `msgid` (in `context` when not empty); `msgid` itself when the
    /// catalogue has none or an empty one.
    std::string_view get(std::string_view msgid, std::string_view context = {}) const;
    /// The plural form for `n` of `msgid` / `plural`; English rules when there is none.
    std::string_view getPlural(std::string_view msgid, std::string_view plural, long long n,
                               std::string_view context = {}) const;
    /// The catalogue's header field (e.g. "Language"), empty when absent.
    std::string header(std::string_view field) const;

private:
    int pluralIndex(long long n) const;
    std::unordered_map<std::string, std::string> messages_;  // key: ctx EOT id (NUL plural)
    std::string header_;
    std::string pluralRule_;  // the "plural=" expression of Plural-Forms
    int nplurals_ = 2;
};

/// Evaluates a C-like Plural-Forms expression ("n != 1", "(n%10==1 && n%100!=11 ? 0 : ...)")
/// for `n`; -1 when it cannot be parsed.
long long evalPluralExpression(std::string_view expr, long long n);

}  // namespace eng
