// SPDX-License-Identifier: MIT
// The text shaper of the headless and desktop platforms: FriBidi orders the text, HarfBuzz
// shapes each run, FreeType draws the glyphs (outlines and colour bitmaps). Fonts are opened
// only when a text first needs them.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/text_shaper.h"

namespace shaping {

class FtShaper : public eng::text::Shaper {
public:
    /// Finds a font file (and face number) on the machine with glyphs for all of `cps`;
    /// false when there is none.
    using SystemFonts = std::function<bool(const std::u32string& cps, std::string& path, int& index)>;

    /// Font files tried, in order, for what the game font lacks.
    using Fallbacks = std::function<std::vector<std::string>()>;

    /// `fallbacks` is asked once, when a text first needs it. `system`: asked only for what no
    /// fallback has whole (unset: the fallbacks only).
    explicit FtShaper(Fallbacks fallbacks, SystemFonts system = {});
    ~FtShaper() override;

    eng::Texture* render(const std::string& utf8, const std::string& fontPath, float size, eng::Color3B color,
                         bool rightToLeft) override;

    /// Glyphs of the last text that no font had (drawn as boxes).
    int lastMissing() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

/// The bundled fallback fonts of an asset root: fonts/fallback/order.txt lists them.
std::vector<std::string> bundledFallbacks();

}  // namespace shaping
