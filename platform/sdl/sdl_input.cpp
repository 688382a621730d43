// SPDX-License-Identifier: MIT
#include "sdl_input.h"

#include <algorithm>
#include <string>

namespace desktop {

void setTextInputActive(bool active) {
    if (active)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

namespace {

/// The digit of a number-row or keypad key, by its place on the keyboard (any layout), pressed
/// without Ctrl, Alt or the system key; 0 for any other key.
char digitKey(const SDL_Keysym& k) {
    if (k.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return 0;
    if (k.scancode >= SDL_SCANCODE_1 && k.scancode <= SDL_SCANCODE_9)
        return char('1' + (k.scancode - SDL_SCANCODE_1));
    if (k.scancode >= SDL_SCANCODE_KP_1 && k.scancode <= SDL_SCANCODE_KP_9)
        return char('1' + (k.scancode - SDL_SCANCODE_KP_1));
    if (k.scancode == SDL_SCANCODE_0 || k.scancode == SDL_SCANCODE_KP_0) return '0';
    return 0;
}

}  // namespace

void InputTranslator::add(eng::TouchPhase phase, int id, eng::Vec2 px) {
    if (!pending_.empty() && phase != pendingPhase_) flush();
    pendingPhase_ = phase;
    if (phase == eng::TouchPhase::Moved) {
        // Several moves of one touch before a frame: the batch carries the last place.
        auto it =
            std::find_if(pending_.begin(), pending_.end(), [id](const auto& p) { return p.first == id; });
        if (it != pending_.end()) {
            it->second = px;
            return;
        }
    } else if (std::any_of(pending_.begin(), pending_.end(), [id](const auto& p) { return p.first == id; })) {
        flush();  // the same touch twice in one phase: keep both, in order
        pendingPhase_ = phase;
    }
    pending_.push_back({id, px});
}

void InputTranslator::flush() {
    if (pending_.empty()) return;
    director_.queueTouches(pendingPhase_, std::move(pending_));
    pending_.clear();
}

int InputTranslator::fingerId(SDL_FingerID finger) {
    auto it = fingers_.find(finger);
    if (it != fingers_.end()) return it->second;
    int id = 1;
    while (std::any_of(fingers_.begin(), fingers_.end(), [id](const auto& f) { return f.second == id; }))
        ++id;
    fingers_[finger] = id;
    return id;
}

void InputTranslator::cancelAll() {
    flush();
    if (mouseDown_) add(eng::TouchPhase::Cancelled, 0, mouseAt_);
    for (auto& [finger, id] : fingers_) add(eng::TouchPhase::Cancelled, id, fingerAt_[id]);
    flush();
    mouseDown_ = false;
    fingers_.clear();
    fingerAt_.clear();
}

bool InputTranslator::toGame(float x, float y, eng::Vec2& out) const {
    out = {x - float(area_.x), y - float(area_.y)};
    if (area_.w <= 0 || area_.h <= 0) return true;
    return out.x >= 0 && out.y >= 0 && out.x < float(area_.w) && out.y < float(area_.h);
}

void InputTranslator::handle(const SDL_Event& e, int windowW, int windowH) {
    using eng::TouchPhase;
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Touch screens come in as fingers; SDL's mouse copies of them are left out.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
            const bool inside = toGame(float(e.button.x), float(e.button.y), mouseAt_);
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                if (!inside) return;  // a bar beside the game: no touch
                mouseDown_ = true;
                add(TouchPhase::Began, 0, mouseAt_);
            } else if (mouseDown_) {
                mouseDown_ = false;
                add(TouchPhase::Ended, 0, mouseAt_);
            }
            return;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return;
            toGame(float(e.motion.x), float(e.motion.y), mouseAt_);
            add(TouchPhase::Moved, 0, mouseAt_);
            return;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            eng::Vec2 px;
            const bool inside = toGame(e.tfinger.x * float(windowW), e.tfinger.y * float(windowH), px);
            if (e.type == SDL_FINGERDOWN) {
                if (!inside) return;
                int id = fingerId(e.tfinger.fingerId);
                fingerAt_[id] = px;
                add(TouchPhase::Began, id, px);
                return;
            }
            auto it = fingers_.find(e.tfinger.fingerId);
            if (it == fingers_.end()) return;  // its start was never seen
            int id = it->second;
            if (e.type == SDL_FINGERMOTION) {
                fingerAt_[id] = px;
                add(TouchPhase::Moved, id, px);
            } else {
                fingers_.erase(it);
                fingerAt_.erase(id);
                add(TouchPhase::Ended, id, px);
            }
            return;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            const SDL_Keycode key = e.key.keysym.sym;
            if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) {
                if (e.key.repeat) return;
                flush();
                director_.queueKey(eng::KEY_BACK, down);
                return;
            }
            if (!down) return;
            if (composing_ && !SDL_IsTextInputActive()) composing_ = false;
            if (composing_) return;  // the input method uses these keys itself
            if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && !e.key.repeat) {
                flush();
                director_.queueTextReturn();
            } else if (key == SDLK_BACKSPACE) {
                flush();
                director_.queueTextBackspace();
            } else if (const char digit = digitKey(e.key.keysym);
                       digit && !e.key.repeat && !SDL_IsTextInputActive()) {
                // No text box is being edited, so SDL sends no text: the digit keys still type
                // their digit, for a dialog that takes numbers (the grown-ups' gate).
                flush();
                director_.queueText(std::string(1, digit));
            }
            return;
        }
        case SDL_TEXTEDITING:
            composing_ = e.edit.text[0] != '\0';
            return;
        case SDL_TEXTINPUT:
            composing_ = false;
            flush();
            director_.queueText(e.text.text);
            return;
        default:
            return;
    }
}

}  // namespace desktop
