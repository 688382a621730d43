// SPDX-License-Identifier: MIT
// The saved-game text: whatever parses must serialise and parse back to the same values.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "engine/store.h"

namespace {

using Values = std::map<std::string, eng::Store::Value>;

// Equal keys and types, and values bit for bit (so a stored nan equals itself).
bool sameValues(const Values& a, const Values& b) {
    if (a.size() != b.size()) return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
        if (ia->first != ib->first || ia->second.index() != ib->second.index()) return false;
        if (const float* fa = std::get_if<float>(&ia->second)) {
            const float fb = std::get<float>(ib->second);
            if (std::memcmp(fa, &fb, sizeof fb) != 0) return false;
        } else if (ia->second != ib->second) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Values first;
    if (!eng::parseStoreText(text, first)) return 0;
    const std::string saved = eng::serializeStoreText(first);
    Values second;
    if (!eng::parseStoreText(saved, second)) std::abort();
    if (!sameValues(first, second)) std::abort();
    if (eng::serializeStoreText(second) != saved) std::abort();
    return 0;
}
