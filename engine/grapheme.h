// SPDX-License-Identifier: MIT
// User-perceived characters: extended grapheme clusters of UTF-8 text (Unicode's default rules).
#pragma once
#include <cstddef>
#include <string>

namespace eng::grapheme {

/// Grapheme break property of a code point.
enum class GB : unsigned char {
    Other,
    CR,
    LF,
    Control,
    Extend,
    ZWJ,
    RegionalIndicator,
    Prepend,
    SpacingMark,
    L,
    V,
    T,
    LV,
    LVT,
    ExtendedPictographic,
};

GB property(char32_t cp);

/// Byte offset of the end of the cluster that starts at byte `from` (s.size() at the end).
size_t nextBoundary(const std::string& s, size_t from);
/// Byte offset of the start of the last cluster (0 for an empty string).
size_t lastClusterStart(const std::string& s);
/// Number of clusters in s.
size_t count(const std::string& s);

}  // namespace eng::grapheme
