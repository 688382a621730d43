// SPDX-License-Identifier: MIT
#include "text_shaper.h"

#include "engine.h"
#include "grapheme.h"
#include "label.h"
#include "utf8.h"

namespace eng::text {

namespace {

bool rightToLeft(char32_t cp) {
    return (cp >= 0x0590 && cp <= 0x08FF) || (cp >= 0xFB1D && cp <= 0xFDFF) ||
           (cp >= 0xFE70 && cp <= 0xFEFF) || (cp >= 0x10800 && cp <= 0x10FFF) ||
           (cp >= 0x1E800 && cp <= 0x1EFFF) || cp == 0x200F;
}

// Letters of the right-to-left scripts (Hebrew, Arabic, Syriac, Thaana, N'Ko, ...), without
// the Arabic digits and marks, which take their direction from their neighbours.
bool strongRightToLeft(char32_t cp) {
    if ((cp >= 0x0600 && cp <= 0x0605) || cp == 0x060C || (cp >= 0x0660 && cp <= 0x0669) ||
        (cp >= 0x06F0 && cp <= 0x06F9) || cp == 0x066B || cp == 0x066C)
        return false;
    if ((cp >= 0x0591 && cp <= 0x05C7) || (cp >= 0x0610 && cp <= 0x061A) || (cp >= 0x064B && cp <= 0x065F) ||
        cp == 0x0670 || (cp >= 0x06D6 && cp <= 0x06ED))
        return false;
    return rightToLeft(cp);
}

// Letters that read left to right: Latin, Greek, Cyrillic, the Indic scripts, CJK, ... (every
// letter of the Basic Multilingual Plane outside the right-to-left blocks and the punctuation,
// symbols and digits of Latin-1 and general punctuation).
bool strongLeftToRight(char32_t cp) {
    if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z');
    if (cp == 0x200E) return true;
    if (cp < 0xC0) return cp == 0xAA || cp == 0xB5 || cp == 0xBA;
    if (cp == 0xD7 || cp == 0xF7) return false;
    if (rightToLeft(cp)) return false;
    if (cp >= 0x0300 && cp <= 0x036F) return false;  // combining marks
    if (cp >= 0x2000 && cp <= 0x2BFF) return false;  // punctuation, symbols, arrows
    if (cp >= 0x3000 && cp <= 0x303F) return false;  // CJK punctuation
    if (cp >= 0xFE00 && cp <= 0xFE6F) return false;  // variation selectors, small forms
    if (cp >= 0xFF00 && cp <= 0xFF20) return false;  // full-width punctuation and digits
    if (cp >= 0x1F000) return false;                 // emoji
    return grapheme::property(cp) == grapheme::GB::Other;
}

bool combines(char32_t cp) {
    using grapheme::GB;
    switch (grapheme::property(cp)) {
        case GB::Other:
        case GB::CR:
        case GB::LF:
        case GB::Control:
        case GB::ExtendedPictographic:
            return false;
        default:
            return true;
    }
}

}  // namespace

void setShaper(std::unique_ptr<Shaper> shaper) { Engine::current().shaper() = std::move(shaper); }
void setRightToLeft(bool on) { Engine::current().rightToLeft() = on; }
bool rightToLeft() { return Engine::current().rightToLeft(); }

bool firstStrongIsRightToLeft(const std::string& s, bool otherwise) {
    char32_t cp;
    for (size_t i = 0; i < s.size();) {
        i += utf8::decode(s, i, cp);
        if (strongRightToLeft(cp)) return true;
        if (strongLeftToRight(cp)) return false;
    }
    return otherwise;
}
Shaper* shaper() { return Engine::current().shaper().get(); }

bool needsShaping(const std::string& s, const std::string& font) {
    char32_t cp;
    for (size_t i = 0; i < s.size();) {
        i += utf8::decode(s, i, cp);
        if (combines(cp) || rightToLeft(cp)) return true;
    }
    return !fonts::covers(s, font);
}

}  // namespace eng::text
