// SPDX-License-Identifier: MIT
// The say-again button: a speaker on every screen, away from the screen's own buttons, that says
// the last prompt again (readAloud::sayAgain). Shown only while read aloud is on.
#pragma once
#include "app/ScreenId.h"
#include "engine/event.h"
#include "engine/node.h"

namespace eng {
class Sprite;
}

namespace tavrin {

class SayAgainButton : public eng::Node {
public:
    /// The button for screen `id`, at the place kept free for it there.
    static SayAgainButton* create(ScreenId id);
    /// Design point of the button's centre on screen `id`; it is kSize x kSize design units.
    static eng::Vec2 place(ScreenId id);
    static constexpr float kSize = 72;

    void update(double dt) override;

private:
    bool build(ScreenId id);
    void touchesBegan(const eng::TouchBatch& touches);

    eng::Sprite* speaker_ = nullptr;
};

}  // namespace tavrin
