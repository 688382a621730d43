// SPDX-License-Identifier: MIT
#include "SayAgainButton.h"

#include "ReadAloud.h"
#include "ScreenFrame.h"
#include "engine/director.h"
#include "engine/sprite.h"

namespace tavrin {

// Places a speaker picture per screen, shows it while read aloud is on, and repeats the last
// prompt when a touch begins on it. create runs build, which adds the picture, registers the touch
// listener and schedules update.
eng::Vec2 SayAgainButton::place(ScreenId id) {
    switch (id) {
        case ScreenId::CashMachine:
            return {712, 960};  // top right: the machine's keypad takes the bottom
        case ScreenId::Shop:
            return {48, 560};  // on the wall left of the shelves
        default:
            return {52, 52};  // bottom left
    }
}

SayAgainButton* SayAgainButton::create(ScreenId id) {
    auto* b = new SayAgainButton();
    if (!b->build(id)) {
        // A button that failed to build never reaches the auto-release pool, so it is released
        // here.
        b->release();
        return nullptr;
    }
    b->autorelease();
    return b;
}

bool SayAgainButton::build(ScreenId id) {
    const eng::Vec2 p = place(id);
    speaker_ = addSprite(this, "say_again.png", at(p.x, p.y));
    if (!speaker_) return false;
    if (id == ScreenId::Shop) speaker_->setRotation(90);  // the shop is drawn on its side
    setVisible(readAloud::isOn());
    auto* touches = eng::EventListenerTouchAllAtOnce::create();
    touches->onTouchesBegan = [this](const eng::TouchBatch& t, eng::Event*) { touchesBegan(t); };
    eng::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(touches, this);
    scheduleUpdate();
    return true;
}

// Checked on every update, so the button follows the switch without being told of a change.
void SayAgainButton::update(double) { setVisible(readAloud::isOn()); }

void SayAgainButton::touchesBegan(const eng::TouchBatch& touches) {
    // The listener stays registered while the button is hidden, so visibility is tested here. Of
    // several touches, the last one decides.
    if (touches.empty() || !isVisible()) return;
    if (!speaker_->getBoundingBox().containsPoint(convertToNodeSpace(touches.back()->getLocation()))) return;
    pressEffect(speaker_);
    readAloud::sayAgain();
}

}  // namespace tavrin
