// SPDX-License-Identifier: MIT
// A class's readable name from its typeid name, for the plain class names the game's screens
// have, without the C++ runtime's full demangler (a large part of the code's download).
#pragma once
#include <cstddef>
#include <string>

namespace web {

/// "Main_Screen" for "11Main_Screen", "a::b::C" for "N1a1b1CE", "(anonymous namespace)::C"
/// for "N12_GLOBAL__N_11CE". Any other kind of name (templates, local classes, ...) comes
/// back as it is.
inline std::string className(const char* mangled) {
    const std::string in = mangled ? mangled : "";
    std::string out;
    size_t i = 0;
    const bool nested = !in.empty() && in[0] == 'N';
    if (nested) ++i;
    int parts = 0;
    while (i < in.size() && in[i] >= '1' && in[i] <= '9') {
        size_t len = 0;
        while (i < in.size() && in[i] >= '0' && in[i] <= '9') {
            len = len * 10 + size_t(in[i] - '0');
            if (len > in.size()) return in;
            ++i;
        }
        if (len > in.size() - i) return in;
        std::string part = in.substr(i, len);
        i += len;
        if (part == "_GLOBAL__N_1") part = "(anonymous namespace)";
        if (parts++) out += "::";
        out += part;
        if (!nested) break;
    }
    if (nested) {
        if (parts < 2 || i >= in.size() || in[i] != 'E') return in;
        ++i;
    }
    return parts > 0 && i == in.size() ? out : in;
}

}  // namespace web
