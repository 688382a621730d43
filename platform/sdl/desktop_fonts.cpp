// SPDX-License-Identifier: MIT
#include "desktop_fonts.h"

#include <fontconfig/fontconfig.h>

#include "engine/grapheme.h"
#include "engine/log.h"

namespace desktop {

namespace {

/// The machine's best font with every one of `cps`, bold first (the game font is bold), in
/// colour for emoji.
bool findSystemFont(const std::u32string& cps, std::string& path, int& index) {
    static const bool ready = FcInit() == FcTrue;
    if (!ready || cps.empty()) return false;
    FcCharSet* wanted = FcCharSetCreate();
    bool emoji = false;
    for (char32_t cp : cps) {
        FcCharSetAddChar(wanted, FcChar32(cp));
        emoji = emoji || eng::grapheme::property(cp) == eng::grapheme::GB::ExtendedPictographic;
    }
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
    if (emoji) FcPatternAddBool(pattern, FC_COLOR, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    bool found = false;
    for (int i = 0; fonts && i < fonts->nfont && !found; ++i) {
        FcCharSet* has = nullptr;
        FcChar8* file = nullptr;
        if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch ||
            FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
            continue;
        if (FcCharSetSubtractCount(wanted, has) != 0) continue;
        int face = 0;
        FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &face);
        path = reinterpret_cast<const char*>(file);
        index = face;
        found = true;
    }
    if (fonts) FcFontSetDestroy(fonts);
    FcPatternDestroy(pattern);
    FcCharSetDestroy(wanted);
    if (found) eng::log("desktop: text in the font %s", path.c_str());
    return found;
}

}  // namespace

std::unique_ptr<shaping::FtShaper> makeShaper() {
    return std::make_unique<shaping::FtShaper>(&shaping::bundledFallbacks, &findSystemFont);
}

}  // namespace desktop
