// SPDX-License-Identifier: MIT
// The window's icon, built into the binary, so it shows without an installed desktop file.
#include <SDL.h>
#include <stb_image.h>

#include "engine/log.h"
#include "tavrin_icon_png.h"  // kIconPng, made by CMake from the game's icon

namespace desktop {

void setWindowIcon(SDL_Window* window) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* px = stbi_load_from_memory(kIconPng, int(sizeof kIconPng), &w, &h, &channels, 4);
    if (!px) {
        eng::log("desktop: the built-in icon cannot be read");
        return;
    }
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(px, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon) {
        SDL_SetWindowIcon(window, icon);  // SDL keeps its own copy
        SDL_FreeSurface(icon);
    } else {
        eng::log("desktop: no icon surface: %s", SDL_GetError());
    }
    stbi_image_free(px);
}

}  // namespace desktop
