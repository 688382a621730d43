// SPDX-License-Identifier: MIT
#include "GrownUpsCorner.h"

#include <string>
#include <utility>

#include "GameApp.h"
#include "GameDialog.h"
#include "GrownUpGate.h"
#include "OverlayLayer.h"
#include "ReadAloud.h"
#include "ScreenFrame.h"
#include "StoreKeys.h"
#include "engine/action.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/sprite.h"

namespace tavrin {

namespace {

// --- the corner ------------------------------------------------------------------------------

class GrownUpsCorner : public OverlayLayer {
public:
    static GrownUpsCorner* create(std::function<void()> onClosed) {
        auto* c = new GrownUpsCorner();
        c->onClosed_ = std::move(onClosed);
        if (!c->init()) {
            c->release();
            return nullptr;
        }
        c->autorelease();
        return c;
    }

protected:
    bool init() override {
        if (!OverlayLayer::init()) return false;
        if (!addPicture("corner_panel.png", {384, 512})) return false;
        addText("Grown-ups' corner", 46, {384, 930});
        readAloud_ = addButton("corner_on.png", "", grownUpsCornerButton('R'), [this] {
            readAloud::setOn(!readAloud::isOn());
            refresh();
        });
        music_ = addButton("corner_on.png", "", grownUpsCornerButton('M'), [this] {
            GameApp::setMusicStatus(isMusicOn ? 0.0f : 1.0f);
            refresh();
        });
        sound_ = addButton("corner_on.png", "", grownUpsCornerButton('S'), [this] {
            GameApp::setSoundStatus(isSoundOn ? 0.0f : 1.0f);
            refresh();
        });
        addButton("corner_reset.png", "Start again", grownUpsCornerButton('A'), [] { askToStartAgain(); });
        addButton("corner_close.png", "Close", grownUpsCornerButton('C'), [this] { close(onClosed_); });
        done_ = addText("", 30, {384, 260});
        addText("Tavrin " TAVRIN_VERSION " - MIT licence", 28, {384, 200});
        addText("Voice: CMU US SLT (Festival)", 24, {384, 164});
        refresh();
        return true;
    }
    void onBack() override { close(onClosed_); }

private:
    static void setSwitch(eng::Sprite* button, const char* name, bool on) {
        if (!button) return;
        button->setTexture(on ? "corner_on.png" : "corner_off.png");
        const std::string text = std::string(name) + (on ? ": on" : ": off");
        if (eng::Label* label = labelOf(button))
            label->setString(text);
        else if (auto* l = eng::Label::createWithSystemFont(text, kGameFont, 40)) {
            const eng::Size cs = button->getContentSize();
            l->setAlignment(eng::TextHAlignment::Center, eng::TextVAlignment::Center);
            l->setPosition({cs.width / 2, cs.height / 2 + 4});
            button->addChild(l, 1);
        }
    }
    static eng::Label* labelOf(eng::Node* button) {
        for (eng::Node* child : button->getChildren())
            if (auto* l = dynamic_cast<eng::Label*>(child)) return l;
        return nullptr;
    }
    void refresh() {
        setSwitch(readAloud_, "Read aloud", readAloud::isOn());
        setSwitch(music_, "Music", isMusicOn);
        setSwitch(sound_, "Sound effects", isSoundOn);
    }
    // The two questions answer after this layer's handler has returned: the corner is found
    // again as the top overlay rather than kept in the callbacks.
    static GrownUpsCorner* onTop() {
        return dynamic_cast<GrownUpsCorner*>(eng::Director::instance().getTopOverlay());
    }
    static void askToStartAgain() {
        showGameDialog("Start the game again?\nThe balance goes back to $0\nand the PIN to 0000.",
                       {"Start again", "Keep playing"}, 1, 1, [](int answer) {
                           if (answer == 0) askAgain();
                       });
    }
    static void askAgain() {
        showGameDialog("Are you sure?\nThis cannot be undone.", {"Yes, start again", "No"}, 1, 1,
                       [](int answer) {
                           if (answer != 0) return;
                           startAgain();
                           if (GrownUpsCorner* corner = onTop(); corner && corner->done_)
                               corner->done_->setString("The game starts again from the beginning.");
                       });
    }

    eng::Sprite* readAloud_ = nullptr;
    eng::Sprite* music_ = nullptr;
    eng::Sprite* sound_ = nullptr;
    eng::Label* done_ = nullptr;
    std::function<void()> onClosed_;
};

}  // namespace

eng::Vec2 grownUpsCornerButton(char which) {
    switch (which) {
        case 'R':
            return {384, 820};
        case 'M':
            return {384, 710};
        case 'S':
            return {384, 600};
        case 'A':
            return {384, 470};
        default:
            return {384, 350};
    }
}

void showGrownUpsCorner(std::function<void()> onClosed) {
    if (GrownUpsCorner* corner = GrownUpsCorner::create(std::move(onClosed))) corner->show();
}

void startAgain() {
    storeInt(keys::Current_Balence, 0);
    storeBool(keys::password_reset, false);
    for (int i = 1; i <= 4; ++i) {
        storeInt(indexedKey(keys::Pssword_fmt, i).c_str(), 0);
        storeBool(indexedKey(keys::Pssword_bool_fmt, i).c_str(), false);
    }
}

// --- the gear --------------------------------------------------------------------------------

GrownUpsGear* GrownUpsGear::create(std::function<void()> onCornerClosed) {
    auto* g = new GrownUpsGear();
    g->onCornerClosed_ = std::move(onCornerClosed);
    if (!g->init()) {
        g->release();
        return nullptr;
    }
    g->autorelease();
    return g;
}

bool GrownUpsGear::init() {
    gear_ = addSprite(this, "grownups_gear.png", at(kX, kY));
    if (!gear_) return false;

    // The hint: a small orange label under the gear, shown for a moment after a tap.
    auto* hint = eng::Sprite::create("corner_hint.png");
    if (!hint) return false;
    hint->setPosition(at(kX - 210, kY - 62));
    hint->setScale(designScale());
    hint->setVisible(false);
    if (auto* text = eng::Label::createWithSystemFont("Grown-ups: hold for 2 seconds", kGameFont, 28)) {
        const eng::Size cs = hint->getContentSize();
        text->setAlignment(eng::TextHAlignment::Center, eng::TextVAlignment::Center);
        text->setPosition({cs.width / 2, cs.height / 2 + 3});
        hint->addChild(text, 1);
    }
    addChild(hint, 0);
    hint_ = hint;

    auto* touches = eng::EventListenerTouchAllAtOnce::create();
    touches->onTouchesBegan = [this](const eng::TouchBatch& t, eng::Event*) { touchesBegan(t); };
    touches->onTouchesMoved = [this](const eng::TouchBatch& t, eng::Event*) { touchesMoved(t); };
    touches->onTouchesEnded = [this](const eng::TouchBatch& t, eng::Event*) { touchesEnded(t); };
    touches->onTouchesCancelled = [this](const eng::TouchBatch& t, eng::Event*) { touchesEnded(t); };
    eng::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(touches, this);
    return true;
}

bool GrownUpsGear::onGear(const eng::TouchBatch& touches) const {
    if (touches.empty()) return false;
    return gear_->getBoundingBox().containsPoint(convertToNodeSpace(touches.back()->getLocation()));
}

void GrownUpsGear::touchesBegan(const eng::TouchBatch& touches) {
    if (!onGear(touches)) return;
    holding_ = true;
    scheduleOnce("grownups_hold", kHoldSeconds, [this] { held(); });
}

void GrownUpsGear::touchesMoved(const eng::TouchBatch& touches) {
    if (!holding_ || onGear(touches)) return;
    holding_ = false;  // slid off the gear: no hold
    unschedule("grownups_hold");
}

void GrownUpsGear::touchesEnded(const eng::TouchBatch&) {
    if (!holding_) return;
    holding_ = false;
    unschedule("grownups_hold");
    showHint();
}

void GrownUpsGear::showHint() {
    hint_->stopAllActions();
    hint_->runAction(eng::Sequence::create(
        {eng::Show::create(), eng::DelayTime::create(kHintSeconds), eng::Hide::create()}));
}

void GrownUpsGear::held() {
    holding_ = false;
    hint_->stopAllActions();
    hint_->setVisible(false);
    const eng::Director& director = eng::Director::instance();
    // The menu is being left, or a dialog (the quit question) came up during the hold.
    if (director.isInTransition() || director.getTopOverlay()) return;
    std::function<void()> closed = onCornerClosed_;
    showGrownUpGate([closed] { showGrownUpsCorner(closed); });
}

}  // namespace tavrin
