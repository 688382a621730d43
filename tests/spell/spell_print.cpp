// SPDX-License-Identifier: MIT
// Prints the voice's pieces for numbers: spell_print TAG N... -> one line "N<TAB>piece piece ..."
// per number (tests/spell_icu.py compares them with ICU's spell-out).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/Spell.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: spell_print TAG N...\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const long long n = std::atoll(argv[i]);
        std::string line;
        for (const std::string& piece : spell::number(argv[1], n)) line += (line.empty() ? "" : " ") + piece;
        std::printf("%lld\t%s\n", n, line.c_str());
    }
    return 0;
}
