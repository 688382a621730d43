// SPDX-License-Identifier: MIT
// A name as the card's name box takes it (cleaning, the marks and length limits) and then the
// shaping libraries (FriBidi, HarfBuzz, FreeType) with the bundled fonts: any bytes. The first
// byte picks the size. Every picture stays within a few line heights and the pixel budget;
// run with a memory limit per input (run_corpus.sh passes -malloc_limit_mb).
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/assets.h"
#include "engine/grapheme.h"
#include "engine/label.h"
#include "engine/ref.h"
#include "engine/textbox.h"
#include "engine/texture.h"
#include "engine/utf8.h"
#include "platform/text/ft_shaper.h"

namespace {
std::unique_ptr<shaping::FtShaper> gShaper;
std::string gFont;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    if (!eng::assets::locateDefault((*argv)[0])) std::abort();
    std::vector<std::string> fallbacks = shaping::bundledFallbacks();
    gShaper = std::make_unique<shaping::FtShaper>([fallbacks] { return fallbacks; });
    gFont = eng::fonts::resolve("Arial");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const float px = 8.0f + float(data[0] % 64);
    const std::string typed(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string name = eng::boundedText(typed, 33, 1024);
    // The box's limits hold.
    if (name.size() > 1024 || eng::grapheme::count(name) > 33) std::abort();
    for (size_t i = 0; i < name.size();) {
        const size_t end = eng::grapheme::nextBoundary(name, i);
        int cps = 0;
        char32_t cp;
        for (size_t k = i; k < end; ++cps) k += eng::utf8::decode(name, k, cp);
        if (cps > 1 + eng::TextBox::kMaxMarks) std::abort();
        i = end;
    }
    // The same text typed again changes nothing.
    if (eng::boundedText(name, 33, 1024) != name) std::abort();
    for (const std::string* text : {&name, &typed}) {  // the shaper must hold on its own too
        eng::Texture* t = gShaper->render(*text, gFont, px, {255, 255, 255}, (data[0] & 1) != 0);
        if (t && (t->height() > 8 * int(px) || size_t(t->width()) * size_t(t->height()) > (size_t(4) << 20)))
            std::abort();
        eng::AutoreleasePool::instance().drain();
    }
    return 0;
}
