// SPDX-License-Identifier: MIT
// SDL input events as the engine's touches, keys and typing, queued on the director.
//
// The left mouse button is touch 0; fingers of a touch screen are touches 1, 2, ... while they
// are down. Touch events of one phase that arrive together go out as one batch (call flush()
// once the event queue is drained). Escape and the Back key are key code 6. Typed text,
// Return and Backspace go to the text box being edited; with none being edited, the digit keys
// still type digits (for the dialog on top, if it takes text).
#pragma once
#include <SDL.h>

#include <map>
#include <utility>
#include <vector>

#include "engine/director.h"

namespace desktop {

class InputTranslator {
public:
    explicit InputTranslator(eng::Director& director) : director_(director) {}

    /// `windowW` x `windowH`: the window in the units of mouse events.
    void handle(const SDL_Event& e, int windowW, int windowH);
    /// The game's part of the window (the view's frame), in the units of mouse events; empty:
    /// the whole window. Touches start only inside it and are measured from its corner.
    void setGameArea(SDL_Rect area) { area_ = area; }
    /// Sends the pending batch of touches.
    void flush();
    /// Every touch that is down ends as cancelled (the window lost the input).
    void cancelAll();
    bool anyTouchDown() const { return mouseDown_ || !fingers_.empty(); }

private:
    void add(eng::TouchPhase phase, int id, eng::Vec2 px);
    /// A window point in the game area's pixels; false when it lies outside the area.
    bool toGame(float x, float y, eng::Vec2& out) const;
    int fingerId(SDL_FingerID finger);

    eng::Director& director_;
    bool mouseDown_ = false;
    eng::Vec2 mouseAt_;
    std::map<SDL_FingerID, int> fingers_;  // finger down -> touch id
    std::map<int, eng::Vec2> fingerAt_;    // touch id -> last view point
    eng::TouchPhase pendingPhase_ = eng::TouchPhase::Began;
    std::vector<std::pair<int, eng::Vec2>> pending_;
    bool composing_ = false;  // an input method holds uncommitted text
    SDL_Rect area_{0, 0, 0, 0};
};

/// Switches SDL text input on and off (the engine's text-input handler).
void setTextInputActive(bool active);

}  // namespace desktop
