// SPDX-License-Identifier: MIT
// The saved-game text: whatever parses must serialise and parse back to the same values.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "engine/store.h"

namespace {

using Values = std::map<std::string, eng::Store::Value>;

// Equal keys and types, and values bit for bit (any nan equals any nan: it is saved as "nan").
bool sameValues(const Values& a, const Values& b) {
    if (a.size() != b.size()) return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
        if (ia->first != ib->first || ia->second.index() != ib->second.index()) return false;
        if (const float* fa = std::get_if<float>(&ia->second)) {
            const float fb = std::get<float>(ib->second);
            if (std::isnan(*fa) != std::isnan(fb)) return false;
            if (!std::isnan(fb) && std::memcmp(fa, &fb, sizeof fb) != 0) return false;
        } else if (ia->second != ib->second) {
            return false;
        }
    }
    return true;
}

// Saved and read back: the same values, and the same text when saved again.
void checkRoundTrip(const Values& values) {
    const std::string saved = eng::serializeStoreText(values);
    Values back;
    if (!eng::parseStoreText(saved, back)) std::abort();
    if (!sameValues(values, back)) std::abort();
    if (eng::serializeStoreText(back) != saved) std::abort();
}

// The same bytes as values to save: each line is a type byte and a key of any bytes; the
// value comes from the key's first bytes (floats take every bit pattern).
Values valuesFromLines(const std::string& text) {
    Values values;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        const std::string key = line.substr(1);
        uint32_t bits = 0;
        std::memcpy(&bits, key.data(), std::min<size_t>(key.size(), sizeof bits));
        switch (uint8_t(line[0]) % 3) {
            case 0:
                values[key] = bool(bits & 1);
                break;
            case 1:
                values[key] = int32_t(bits);
                break;
            default: {
                float f;
                std::memcpy(&f, &bits, sizeof f);
                values[key] = f;
            }
        }
    }
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Values parsed;
    if (eng::parseStoreText(text, parsed)) checkRoundTrip(parsed);
    checkRoundTrip(valuesFromLines(text));
    return 0;
}
