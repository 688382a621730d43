// SPDX-License-Identifier: MIT
// UTF-8 decoding and encoding shared by the text code (internal to the engine).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace eng::utf8 {

constexpr char32_t kReplacement = 0xFFFD;

/// Decodes the code point at s[i]; returns the bytes it takes (>= 1). A malformed or cut
/// sequence decodes as U+FFFD and takes one byte.
inline size_t decode(const std::string& s, size_t i, char32_t& cp) {
    const auto byte = [&](size_t k) { return k < s.size() ? uint8_t(s[k]) : uint8_t(0); };
    const auto cont = [&](size_t k) { return k < s.size() && (uint8_t(s[k]) & 0xC0) == 0x80; };
    uint8_t b0 = byte(i);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    if (b0 >= 0xC2 && b0 <= 0xDF && cont(i + 1)) {
        cp = char32_t(b0 & 0x1F) << 6 | (byte(i + 1) & 0x3F);
        return 2;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF && cont(i + 1) && cont(i + 2)) {
        uint8_t b1 = byte(i + 1);
        bool ok = !(b0 == 0xE0 && b1 < 0xA0) && !(b0 == 0xED && b1 >= 0xA0);  // overlong, surrogate
        if (ok) {
            cp = char32_t(b0 & 0x0F) << 12 | char32_t(b1 & 0x3F) << 6 | (byte(i + 2) & 0x3F);
            return 3;
        }
    }
    if (b0 >= 0xF0 && b0 <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
        uint8_t b1 = byte(i + 1);
        bool ok = !(b0 == 0xF0 && b1 < 0x90) && !(b0 == 0xF4 && b1 >= 0x90);
        if (ok) {
            cp = char32_t(b0 & 0x07) << 18 | char32_t(b1 & 0x3F) << 12 | char32_t(byte(i + 2) & 0x3F) << 6 |
                 (byte(i + 3) & 0x3F);
            return 4;
        }
    }
    cp = kReplacement;
    return 1;
}

inline void append(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

}  // namespace eng::utf8
