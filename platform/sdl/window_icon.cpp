// SPDX-License-Identifier: MIT
// The window's icon, built into the binary, so it shows without an installed desktop file.
#include <SDL.h>
#include <stb_image.h>

#include <cstdint>
#include <vector>

#include "engine/log.h"
#include "tavrin_icon_png.h"  // kIconPng, made by CMake from the game's icon

namespace desktop {

namespace {
// Window managers take icons of a few hundred pixels at most (a 256-pixel icon is dropped on
// X11): halve a larger one until it fits.
constexpr int kLargestIcon = 128;

std::vector<uint8_t> halve(const std::vector<uint8_t>& px, int& w, int& h) {
    const int nw = w / 2, nh = h / 2;
    std::vector<uint8_t> out(size_t(nw) * size_t(nh) * 4);
    for (int y = 0; y < nh; ++y)
        for (int x = 0; x < nw; ++x)
            for (int c = 0; c < 4; ++c) {
                auto at = [&](int xx, int yy) {
                    return unsigned(px[(size_t(yy) * size_t(w) + size_t(xx)) * 4 + size_t(c)]);
                };
                out[(size_t(y) * size_t(nw) + size_t(x)) * 4 + size_t(c)] =
                    uint8_t((at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) +
                             at(2 * x + 1, 2 * y + 1) + 2) /
                            4);
            }
    w = nw;
    h = nh;
    return out;
}
}  // namespace

void setWindowIcon(SDL_Window* window) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* raw = stbi_load_from_memory(kIconPng, int(sizeof kIconPng), &w, &h, &channels, 4);
    if (!raw) {
        eng::log("desktop: the built-in icon cannot be read");
        return;
    }
    std::vector<uint8_t> px(raw, raw + size_t(w) * size_t(h) * 4);
    stbi_image_free(raw);
    while (w > kLargestIcon && h > kLargestIcon) px = halve(px, w, h);
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(px.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon) {
        SDL_SetWindowIcon(window, icon);  // SDL keeps its own copy
        SDL_FreeSurface(icon);
    } else {
        eng::log("desktop: no icon surface: %s", SDL_GetError());
    }
}

}  // namespace desktop
