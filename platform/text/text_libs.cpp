// SPDX-License-Identifier: MIT
#include "text_libs.h"

#include <dlfcn.h>

#include "engine/log.h"

namespace shaping {

namespace {

// Debian's runtime names (packages libfreetype6, libharfbuzz0b, libfribidi0).
constexpr const char* kFreetype = "libfreetype.so.6";
constexpr const char* kHarfbuzz = "libharfbuzz.so.0";
constexpr const char* kFribidi = "libfribidi.so.0";

// Stops at the first missing function, so a false return can leave the table partly filled.
bool load(TextLibs& libs) {
    // RTLD_NOW resolves a library's own undefined symbols here, so a broken dependency fails at
    // open rather than in mid-text.
    void* freetype = dlopen(kFreetype, RTLD_NOW | RTLD_LOCAL);
    void* harfbuzz = dlopen(kHarfbuzz, RTLD_NOW | RTLD_LOCAL);
    void* fribidi = dlopen(kFribidi, RTLD_NOW | RTLD_LOCAL);
    if (!freetype || !harfbuzz || !fribidi) {
        eng::log("text: cannot open the text libraries (%s)", dlerror());
        return false;
    }
// The list's first argument names a local handle above: X(fribidi, fribidi_get_bidi_types) looks
// that name up in `fribidi`. decltype takes only the type, so nothing here needs linking against
// the libraries.
#define TAVRIN_TEXT_LOAD(lib, name)                                     \
    libs.name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name)); \
    if (!libs.name) {                                                   \
        eng::log("text: the text libraries lack %s", #name);            \
        return false;                                                   \
    }
    TAVRIN_TEXT_FUNCTIONS(TAVRIN_TEXT_LOAD)
#undef TAVRIN_TEXT_LOAD
    return true;  // the libraries stay open for the rest of the run
}

}  // namespace

const TextLibs* textLibs() {
    static TextLibs libs;
    // Runs load() once, even with concurrent first callers; a failure is kept and not retried.
    static const bool ok = load(libs);
    return ok ? &libs : nullptr;
}

}  // namespace shaping
