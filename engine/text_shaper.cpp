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
