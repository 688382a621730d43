// SPDX-License-Identifier: MIT
// Where the 3:4 game sits in a window of another shape: the largest 3:4 rectangle, centred,
// with bars beside it (a wide window) or above and below it (a tall one). A game shown turned
// (the shop in a landscape window) takes the largest 4:3 rectangle instead.
#pragma once
#include <SDL.h>

#include <cstdint>

namespace desktop {

/// The game's rectangle in a `w` x `h` area (any unit: window points or output pixels);
/// `turned`: the 4:3 rectangle of the game shown turned.
inline SDL_Rect letterbox(int w, int h, bool turned = false) {
    if (w <= 0 || h <= 0) return {0, 0, 0, 0};
    SDL_Rect r{0, 0, w, h};
    const int64_t across = turned ? 4 : 3, down = turned ? 3 : 4;
    if (int64_t(w) * down > int64_t(h) * across) {
        r.w = int((int64_t(h) * across + down / 2) / down);  // nearest whole unit
    } else {
        r.h = int((int64_t(w) * down + across / 2) / across);
    }
    if (r.w < 1) r.w = 1;
    if (r.h < 1) r.h = 1;
    r.x = (w - r.w) / 2;
    r.y = (h - r.h) / 2;
    return r;
}

}  // namespace desktop
