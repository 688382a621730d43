// SPDX-License-Identifier: MIT
// The .mo reader: any bytes load or are refused without reading outside them, and every lookup
// and plural form of a loaded catalogue answers with a string inside its own storage; the
// plural expression evaluator takes any text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/catalog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    eng::Catalog c;
    if (c.load(bytes)) {
        (void)c.get("Yes");
        (void)c.get("No", "dialog");
        for (long long n : {0LL, 1LL, 2LL, 5LL, 11LL, 21LL, 101LL, -3LL})
            (void)c.getPlural("%d second", "%d seconds", n);
        (void)c.header("Plural-Forms");
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (long long n : {0LL, 1LL, 7LL, 100LL}) (void)eng::evalPluralExpression(text, n);
    return 0;
}
