// SPDX-License-Identifier: MIT
#include "grapheme.h"

#include <algorithm>
#include <iterator>

#include "grapheme_table.h"
#include "utf8.h"

namespace eng::grapheme {

namespace {

/// Whether there is no break between `prev` and `next`, given what came before in the cluster:
/// `pictZwj` (an Extended_Pictographic, any Extends, then ZWJ right before `next`) and the number
/// of regional indicators in a row ending at `prev`.
bool joins(GB prev, GB next, bool pictZwj, size_t riRun) {
    if (prev == GB::CR && next == GB::LF) return true;
    if (prev == GB::CR || prev == GB::LF || prev == GB::Control) return false;
    if (next == GB::CR || next == GB::LF || next == GB::Control) return false;
    if (prev == GB::L && (next == GB::L || next == GB::V || next == GB::LV || next == GB::LVT)) return true;
    if ((prev == GB::LV || prev == GB::V) && (next == GB::V || next == GB::T)) return true;
    if ((prev == GB::LVT || prev == GB::T) && next == GB::T) return true;
    if (next == GB::Extend || next == GB::ZWJ || next == GB::SpacingMark) return true;
    if (prev == GB::Prepend) return true;
    if (prev == GB::ZWJ && next == GB::ExtendedPictographic && pictZwj) return true;
    if (prev == GB::RegionalIndicator && next == GB::RegionalIndicator) return riRun % 2 == 1;
    return false;
}

}  // namespace

GB property(char32_t cp) {
    auto it = std::upper_bound(std::begin(kPropertyRanges), std::end(kPropertyRanges), cp,
                               [](char32_t c, const PropertyRange& r) { return c < r.lo; });
    if (it == std::begin(kPropertyRanges)) return GB::Other;
    --it;
    return cp <= it->hi ? it->value : GB::Other;
}

size_t nextBoundary(const std::string& s, size_t from) {
    if (from >= s.size()) return s.size();
    char32_t cp;
    size_t i = from + utf8::decode(s, from, cp);
    GB prev = property(cp);
    // State for the emoji and flag rules.
    bool inPict = prev == GB::ExtendedPictographic;  // Extended_Pictographic Extend* so far
    bool pictZwj = false;
    size_t riRun = prev == GB::RegionalIndicator ? 1 : 0;
    while (i < s.size()) {
        const size_t n = utf8::decode(s, i, cp);
        const GB next = property(cp);
        if (!joins(prev, next, pictZwj, riRun)) break;
        pictZwj = inPict && next == GB::ZWJ;
        inPict = next == GB::ExtendedPictographic || (inPict && next == GB::Extend);
        riRun = next == GB::RegionalIndicator ? riRun + 1 : 0;
        prev = next;
        i += n;
    }
    return i;
}

size_t lastClusterStart(const std::string& s) {
    size_t start = 0;
    for (size_t i = 0; i < s.size();) {
        start = i;
        i = nextBoundary(s, i);
    }
    return start;
}

size_t count(const std::string& s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); i = nextBoundary(s, i)) ++n;
    return n;
}

}  // namespace eng::grapheme
