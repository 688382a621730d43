// SPDX-License-Identifier: MIT
// Where the 3:4 game sits in a window of another shape: the largest 3:4 rectangle, centred,
// with bars beside it (a wide window) or above and below it (a tall one).
#pragma once
#include <SDL.h>

#include <cstdint>

namespace desktop {

/// The game's rectangle in a `w` x `h` area (any unit: window points or output pixels).
inline SDL_Rect letterbox(int w, int h) {
    if (w <= 0 || h <= 0) return {0, 0, 0, 0};
    SDL_Rect r{0, 0, w, h};
    if (int64_t(w) * 4 > int64_t(h) * 3) {
        r.w = int((int64_t(h) * 3 + 2) / 4);  // nearest whole unit
    } else {
        r.h = int((int64_t(w) * 4 + 1) / 3);
    }
    if (r.w < 1) r.w = 1;
    if (r.h < 1) r.h = 1;
    r.x = (w - r.w) / 2;
    r.y = (h - r.h) / 2;
    return r;
}

}  // namespace desktop
