// SPDX-License-Identifier: MIT
// User-perceived characters: Unicode's grapheme cluster rules on UTF-8 text.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/grapheme.h"
#include "engine/utf8.h"

namespace {

using namespace eng;

// Checks the grapheme functions by writing each expected result as clusters of code points,
// joining and encoding them as UTF-8, and cutting the string up again with split. The clusters
// thus serve both as input and as answer. One test walks a hand-written table and compares
// boundaries, the cluster count and the start of the last cluster. The other reads its cases from
// Unicode's data file, compares boundaries only, and is skipped when the file cannot be opened.
std::string encode(const std::vector<char32_t>& cps) {
    std::string s;
    for (char32_t cp : cps) utf8::append(s, cp);
    return s;
}

/// The clusters of s, as code point lists.
std::vector<std::vector<char32_t>> split(const std::string& s) {
    std::vector<std::vector<char32_t>> out;
    for (size_t i = 0; i < s.size();) {
        const size_t end = grapheme::nextBoundary(s, i);
        EXPECT_GT(end, i);
        out.emplace_back();
        char32_t cp;
        // decode returns the number of bytes it read, so e, U+0301 and U+0323 (1 + 2 + 2 bytes)
        // give three code points.
        for (size_t k = i; k < end;) {
            k += utf8::decode(s, k, cp);
            out.back().push_back(cp);
        }
        i = end;
    }
    return out;
}

using Clusters = std::vector<std::vector<char32_t>>;

TEST(Grapheme, SplitsAsUnicodesRulesSay) {
    struct Case {
        const char* what;
        Clusters clusters;
    } cases[] = {
        {"CR LF is one, other controls stand alone", {{0x0D, 0x0A}, {0x0D}, {0x01}, {0x61}}},
        {"a letter with its marks", {{0x65, 0x0301, 0x0323}, {0x61}}},
        {"emoji family: women, girl, boy joined by ZWJ",
         {{0x1F469, 0x200D, 0x1F469, 0x200D, 0x1F467, 0x200D, 0x1F466}, {0x4D}}},
        {"emoji with skin tone and a variation selector", {{0x1F44B, 0x1F3FD}, {0x2764, 0xFE0F}}},
        {"ZWJ after a letter does not join the next emoji", {{0x61, 0x200D}, {0x1F600}}},
        {"flags pair regional indicators two by two", {{0x1F1FA, 0x1F1E6}, {0x1F1E9, 0x1F1EA}, {0x1F1EB}}},
        {"Hangul jamo make one syllable", {{0x1100, 0x1161, 0x11A8}, {0xAC00, 0x11A8}}},
        {"Devanagari: a spacing vowel sign stays with its letter",
         {{0x0905}, {0x0928}, {0x0928, 0x094D}, {0x092F, 0x093E}}},
        {"a prepended sign joins what follows", {{0x0600, 0x0661}, {0x0662}}},
    };
    for (const Case& c : cases) {
        std::vector<char32_t> all;
        for (const auto& cl : c.clusters) all.insert(all.end(), cl.begin(), cl.end());
        const std::string s = encode(all);
        EXPECT_EQ(split(s), c.clusters) << c.what;
        EXPECT_EQ(grapheme::count(s), c.clusters.size()) << c.what;
        // The start is a byte offset. In the flags case five indicators of 4 bytes make 20, the
        // last cluster takes 4, so 16 is expected.
        EXPECT_EQ(grapheme::lastClusterStart(s), s.size() - encode(c.clusters.back()).size()) << c.what;
    }
    // Bytes that are no UTF-8 stand for U+FFFD each: a mark still joins one, nothing loops.
    EXPECT_EQ(grapheme::nextBoundary("\xFF\xCC\x81x", 0), 3u);
    // The letter is one cluster, and the two bytes of the cut-off sequence count one each: 1 + 2 =
    // 3.
    EXPECT_EQ(grapheme::count("a\xF0\x9F"), 3u);
    EXPECT_EQ(grapheme::count(""), 0u);
    EXPECT_EQ(grapheme::lastClusterStart(""), 0u);
    EXPECT_EQ(grapheme::nextBoundary("ab", 2), 2u);
}

// Every case of Unicode's own test file (Debian's unicode-data package), where it is installed.
TEST(Grapheme, PassesUnicodesBreakTest) {
    std::ifstream in("/usr/share/unicode/auxiliary/GraphemeBreakTest.txt");
    if (!in) GTEST_SKIP() << "GraphemeBreakTest.txt not installed (package unicode-data)";
    std::string line;
    int lineNo = 0, cases = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // Without a # find gives npos and substr keeps the whole line. A line that is only a
        // comment becomes empty and is skipped below.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string w;
        Clusters expected;
        bool surrogate = false;
        while (words >> w) {
            if (w == "\xC3\xB7") {  // ÷: a break
                // The line has to open with a break sign, since back() further down needs a
                // cluster to add to.
                expected.emplace_back();
            } else if (w != "\xC3\x97") {  // × : no break
                const char32_t cp = char32_t(std::stoul(w, nullptr, 16));
                surrogate = surrogate || (cp >= 0xD800 && cp <= 0xDFFF);  // not encodable in UTF-8
                expected.back().push_back(cp);
            }
        }
        if (expected.empty() || surrogate) continue;
        // "÷ 0020 × 0308 ÷ 0020 ÷" is read as {20, 308}, {20}, {}, and the empty one goes.
        expected.pop_back();  // the break after the last character
        std::vector<char32_t> all;
        for (const auto& cl : expected) all.insert(all.end(), cl.begin(), cl.end());
        EXPECT_EQ(split(encode(all)), expected) << "GraphemeBreakTest.txt line " << lineNo;
        ++cases;
    }
    // Without this, a file that opens but holds no cases would pass with nothing compared.
    EXPECT_GT(cases, 500) << "the file was read";
}

}  // namespace
