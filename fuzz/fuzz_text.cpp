// SPDX-License-Identifier: MIT
// Text layout and rasterisation with the bundled fonts: any bytes, any of the game's font
// names, sizes and alignments.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/assets.h"
#include "engine/label.h"
#include "engine/ref.h"
#include "engine/texture.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    if (!eng::assets::locateDefault((*argv)[0])) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    static const char* const kFonts[] = {"Arial", "Arial Rounded MT Bold", "DUSTY Muffin.ttf", "Marker Felt",
                                         "Quicksand-Bold.ttf"};
    const char* font = kFonts[data[0] % 5];
    const float px = 1.0f + float(data[1] % 64) + float(data[1] / 64) * 0.25f;
    const auto align = static_cast<eng::TextHAlignment>(data[2] % 3);
    const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);
    eng::fonts::utf8Length(text);
    eng::Texture* texture = eng::fonts::renderText(text, font, px, align);
    if (!texture) std::abort();  // the bundled fonts always load
    eng::AutoreleasePool::instance().drain();
    return 0;
}
