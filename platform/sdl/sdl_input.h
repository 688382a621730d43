// SPDX-License-Identifier: MIT
// SDL input events as the engine's touches, keys and typing, queued on the director.
//
// The left mouse button is touch 0; fingers of a touch screen are touches 1, 2, ... while they
// are down. Touch events of one phase that arrive together go out as one batch (call flush()
// once the event queue is drained). Escape and the Back key are key code 6. Typed text,
// Return and Backspace go to the text box being edited.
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

    /// `windowW` x `windowH`: the window in the units of mouse events, which is the view's frame.
    void handle(const SDL_Event& e, int windowW, int windowH);
    /// Sends the pending batch of touches.
    void flush();
    /// Every touch that is down ends as cancelled (the window lost the input).
    void cancelAll();
    bool anyTouchDown() const { return mouseDown_ || !fingers_.empty(); }

private:
    void add(eng::TouchPhase phase, int id, eng::Vec2 px);
    int fingerId(SDL_FingerID finger);

    eng::Director& director_;
    bool mouseDown_ = false;
    eng::Vec2 mouseAt_;
    std::map<SDL_FingerID, int> fingers_;  // finger down -> touch id
    std::map<int, eng::Vec2> fingerAt_;    // touch id -> last view point
    eng::TouchPhase pendingPhase_ = eng::TouchPhase::Began;
    std::vector<std::pair<int, eng::Vec2>> pending_;
    bool composing_ = false;  // an input method holds uncommitted text
};

/// Switches SDL text input on and off (the engine's text-input handler).
void setTextInputActive(bool active);

}  // namespace desktop
