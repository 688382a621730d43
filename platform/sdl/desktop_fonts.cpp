// SPDX-License-Identifier: MIT
#include "desktop_fonts.h"

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

#include "engine/grapheme.h"
#include "engine/log.h"

namespace desktop {

namespace {

// Finds an installed font for text the bundled fonts cannot draw, through a fontconfig library
// opened at run time. The list below is expanded twice, once to declare a pointer for each
// function and once to look it up, so a function added here gets both. makeShaper hands
// findSystemFont to the shaper as a callback; the first call with a non-empty set of code points
// opens the library, and the outcome, good or bad, holds for the rest of the run.
#define TAVRIN_FC_FUNCTIONS(X) \
    X(FcInit)                  \
    X(FcCharSetCreate)         \
    X(FcCharSetAddChar)        \
    X(FcCharSetSubtractCount)  \
    X(FcCharSetDestroy)        \
    X(FcPatternCreate)         \
    X(FcPatternAddCharSet)     \
    X(FcPatternAddInteger)     \
    X(FcPatternAddBool)        \
    X(FcPatternGetCharSet)     \
    X(FcPatternGetString)      \
    X(FcPatternGetInteger)     \
    X(FcPatternDestroy)        \
    X(FcConfigSubstitute)      \
    X(FcDefaultSubstitute)     \
    X(FcFontSort)              \
    X(FcFontSetDestroy)

/// fontconfig's functions, by their own names.
struct Fc {
// The type comes from the fontconfig header through decltype, which evaluates nothing, so the
// program needs no link-time reference to the library.
#define TAVRIN_FC_FIELD(name) decltype(&::name) name = nullptr;
    TAVRIN_FC_FUNCTIONS(TAVRIN_FC_FIELD)
#undef TAVRIN_FC_FIELD
};

// Fills the whole table or returns false; after false some pointers may still be null, so the
// table must not be used.
bool loadFc(Fc& fc) {
    void* lib = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);  // Debian's libfontconfig1
    if (!lib) {
        eng::log("desktop: no fontconfig, names use the bundled fonts only (%s)", dlerror());
        return false;
    }
#define TAVRIN_FC_LOAD(name)                                                               \
    fc.name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name));                      \
    if (!fc.name) {                                                                        \
        eng::log("desktop: fontconfig lacks %s, names use the bundled fonts only", #name); \
        return false;                                                                      \
    }
    // Each expansion can return from loadFc, so the first missing name ends the loading.
    TAVRIN_FC_FUNCTIONS(TAVRIN_FC_LOAD)
#undef TAVRIN_FC_LOAD
    if (fc.FcInit() != FcTrue) {
        eng::log("desktop: fontconfig cannot start, names use the bundled fonts only");
        return false;
    }
    return true;  // stays open for the rest of the run
}

/// fontconfig, opened and started the first time a text needs a font the bundle lacks.
const Fc* fontconfig() {
    static Fc fc;
    // A static local is initialised once, even with several threads calling, so a failed load is
    // neither retried nor logged again.
    static const bool ok = loadFc(fc);
    return ok ? &fc : nullptr;
}

/// The machine's best font with every one of `cps`, bold first (the game font is bold), in
/// colour for emoji.
bool findSystemFont(const std::u32string& cps, std::string& path, int& index) {
    if (cps.empty()) return false;
    const Fc* fc = fontconfig();
    if (!fc) return false;
    FcCharSet* wanted = fc->FcCharSetCreate();
    bool emoji = false;
    for (char32_t cp : cps) {
        fc->FcCharSetAddChar(wanted, FcChar32(cp));
        // One pictographic code point is enough to ask for a colour font for the whole text.
        emoji = emoji || eng::grapheme::property(cp) == eng::grapheme::GB::ExtendedPictographic;
    }
    FcPattern* pattern = fc->FcPatternCreate();
    fc->FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    fc->FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
    if (emoji) fc->FcPatternAddBool(pattern, FC_COLOR, FcTrue);
    // The user's configuration rules and then the defaults have to fill in the pattern before it
    // is sorted against.
    fc->FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    fc->FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // FcFalse turns trimming off: trimming drops fonts that add nothing to the coverage of those
    // before them, and one of these could be the only single font with every code point.
    FcFontSet* fonts = fc->FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    bool found = false;
    for (int i = 0; fonts && i < fonts->nfont && !found; ++i) {
        FcCharSet* has = nullptr;
        FcChar8* file = nullptr;
        if (fc->FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch ||
            fc->FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
            continue;
        // Counts the wanted code points this font lacks: with three wanted and two present the
        // count is 1, and the next font is tried.
        if (fc->FcCharSetSubtractCount(wanted, has) != 0) continue;
        // Stays 0, the first face of the file, when the pattern has no index.
        int face = 0;
        fc->FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &face);
        // The string belongs to the font set, so it is copied before the set is destroyed below.
        path = reinterpret_cast<const char*>(file);
        index = face;
        found = true;
    }
    if (fonts) fc->FcFontSetDestroy(fonts);
    fc->FcPatternDestroy(pattern);
    fc->FcCharSetDestroy(wanted);
    if (found) eng::log("desktop: text in the font %s", path.c_str());
    return found;
}

}  // namespace

std::unique_ptr<shaping::FtShaper> makeShaper() {
    return std::make_unique<shaping::FtShaper>(&shaping::bundledFallbacks, &findSystemFont);
}

}  // namespace desktop
