// SPDX-License-Identifier: MIT
#include "OverlayLayer.h"

#include "ScreenFrame.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/sprite.h"

namespace tavrin {

namespace {
// A base for dialogs that lie over the running scene: it darkens the game, takes touches and the
// Back key, and offers helpers for pictures, texts and buttons. show() hands the layer to the
// director; a touch then runs the callback of the button it hits, and Back goes to onBack().
// close() ends it, and closed_ keeps later input and a second close() from having any effect.
constexpr const char* kFont = "Arial Rounded MT Bold";
constexpr float kTextWidth = 600;  // the narrowest panel less its rims
constexpr eng::Color3B kInk{59, 42, 74};
constexpr uint8_t kShade = 150;  // how dark the game gets under a dialog
}  // namespace

bool OverlayLayer::init() {
    if (!Layer::init()) return false;
    eng::Sprite* shade = eng::Sprite::create("overlay_shade.png");
    if (!shade) return false;
    const eng::Size size = getContentSize();
    shade->setAnchorPoint({0, 0});
    // Stretches the picture, whatever its size, over the whole layer; at depth -1 it lies under
    // the pictures (0) and texts (1).
    shade->setScale(size.width / shade->getContentSize().width, size.height / shade->getContentSize().height);
    shade->setColor({20, 16, 40});
    shade->setOpacity(kShade);
    addChild(shade, -1);

    auto* touches = eng::EventListenerTouchAllAtOnce::create();
    touches->onTouchesBegan = [this](const eng::TouchBatch& t, eng::Event*) { touchesBegan(t); };
    eng::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(touches, this);
    setKeypadEnabled(true);
    return true;
}

void OverlayLayer::show() { eng::Director::instance().pushOverlay(this); }

void OverlayLayer::close(std::function<void()> then) {
    if (closed_) return;
    // Set before anything else, so that a close() from within `then` returns at once and the
    // callback runs a single time.
    closed_ = true;
    retain();  // the callback may run while the layer's own handler is on the stack
    // The layer leaves the director before `then` runs, so the callback can put up the next
    // overlay without this one.
    eng::Director::instance().removeOverlay(this);
    if (then) then();
    release();
}

void OverlayLayer::onKeyReleased(int keyCode) {
    if (keyCode == eng::KEY_BACK && !closed_) onBack();
}

// Null when the picture cannot be made, so callers have to check; addButton() then registers no
// button.
eng::Sprite* OverlayLayer::addPicture(const char* file, eng::Vec2 pos) {
    eng::Sprite* s = eng::Sprite::create(file);
    if (!s) return nullptr;
    s->setPosition(pos);
    addChild(s, 0);
    return s;
}

eng::Label* OverlayLayer::addText(const std::string& text, float size, eng::Vec2 pos) {
    eng::Label* l = eng::Label::createWithSystemFont(text, kFont, size);
    if (!l) return nullptr;
    l->setAlignment(eng::TextHAlignment::Center, eng::TextVAlignment::Center);
    l->setColor(kInk);
    l->setPosition(pos);
    l->setMaxWidth(kTextWidth);  // inside every panel
    addChild(l, 1);
    return l;
}

eng::Sprite* OverlayLayer::addButton(const char* file, const std::string& label, eng::Vec2 pos,
                                     std::function<void()> onPress) {
    eng::Sprite* s = addPicture(file, pos);
    if (!s) return nullptr;
    if (!label.empty()) {
        eng::Label* l = eng::Label::createWithSystemFont(label, kFont, 44);
        if (l) {
            const eng::Size cs = s->getContentSize();
            l->setAlignment(eng::TextHAlignment::Center, eng::TextVAlignment::Center);
            l->setPosition({cs.width / 2, cs.height / 2 + 4});  // above the button's lower lip
            // The label is a child of the button, so it is placed from the button's own corner and
            // moves with it. 18 is kept free on each side: 400 wide leaves 364 for the text.
            l->setMaxWidth(cs.width - 36);
            s->addChild(l, 1);
        }
    }
    buttons_.push_back({s, std::move(onPress)});
    return s;
}

void OverlayLayer::touchesBegan(const eng::TouchBatch& touches) {
    if (touches.empty() || closed_) return;
    // Only the batch's last touch counts. It is converted to the layer's space because the
    // buttons' bounding boxes are given in that of their parent.
    const eng::Vec2 p = convertToNodeSpace(touches.back()->getLocation());
    for (Button& b : buttons_) {
        if (!b.sprite->getBoundingBox().containsPoint(p)) continue;
        playEffect("tap button.mp3");
        pressEffect(b.sprite);
        // A copy, so the function outlives buttons_ if the press destroys the layer; for the same
        // reason no member may be used after the call. Where buttons overlap, the one added first
        // wins.
        auto fn = b.onPress;  // the press may close the layer
        if (fn) fn();
        return;
    }
}

}  // namespace tavrin
