// SPDX-License-Identifier: MIT
#include "ScreenFrame.h"

#include "GameApp.h"
#include "engine/action.h"
#include "engine/audio.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "engine/text_shaper.h"
#include "engine/transition.h"

// Scales design points to the current screen size and builds what the screens share: sprites,
// labels, press and drift actions, screen switches and store writes. designX and designY divide by
// 768 or 1024 depending on which screen side is longer, and the other helpers here build on them.
// A screen change goes through switchTo, while waitForScreen supplies a placeholder scene that
// swaps itself out once the files are ready.
float designX(float x) {
    float w = screenSize.width, h = screenSize.height;
    return w / (w < h ? 768.0f : 1024.0f) * x;
}

float designY(float y) {
    float w = screenSize.width, h = screenSize.height;
    return h / (w < h ? 1024.0f : 768.0f) * y;
}

// One factor for both axes keeps a picture's proportions when the window is not exactly 3:4; it is
// the mean of the two.
float designScale() { return (designX(1) + designY(1)) / 2; }

eng::Vec2 at(float x, float y) { return {designX(x), designY(y)}; }

float readingX(float x) { return eng::text::rightToLeft() ? 768 - x : x; }

eng::Sprite* addSprite(eng::Node* parent, const char* file, eng::Vec2 pos) {
    eng::Sprite* s = eng::Sprite::create(file);
    s->setPosition(pos);
    s->setScale(designScale());
    parent->addChild(s, 0);
    return s;
}

eng::Label* addLabel(eng::Node* parent, const std::string& text, float size, eng::Vec2 pos, bool visible,
                     eng::Color3B colour, float maxWidth) {
    eng::Label* l = eng::Label::createWithSystemFont(text, kGameFont, size);
    l->setPosition(pos);
    l->setTextColor({colour.r, colour.g, colour.b, 255});
    l->setMaxWidth(maxWidth);
    l->setVisible(visible);
    parent->addChild(l, 0);
    return l;
}

void logTouchMoved(eng::Vec2 p) { eng::log("x=%3.0f,y=%3.0f", double(p.x), double(p.y)); }

eng::Action* cloudDrift(eng::Vec2 left, eng::Vec2 right, double firstMove, double crossing) {
    using namespace eng;
    // The zero-second move is the jump back to `right`. Both ends are absolute positions, so each
    // round starts where the last one ended, at `left`.
    return RepeatForever::create(Sequence::create({MoveTo::create(firstMove, left), MoveTo::create(0, right),
                                                   DelayTime::create(0.3), MoveTo::create(crossing, left)}));
}

void pressEffect(eng::Node* node) {
    using namespace eng;
    // The targets are absolute factors, not multiples of the node's current scale, so repeated
    // presses do not shrink it further. It suits nodes drawn at design scale.
    node->runAction(Sequence::create({ScaleTo::create(0.2, designX(1) * 0.9f, designY(1) * 0.9f),
                                      ScaleTo::create(0.2, designX(1), designY(1))}));
}

void switchTo(ScreenId id, double fadeSeconds) {
    eng::Scene* scene = sceneFor(id);
    // Without a scene the running screen simply stays.
    if (!scene) return;
    eng::Director& director = eng::Director::instance();
    if (fadeSeconds > 0)
        director.replaceScene(eng::TransitionFade::create(fadeSeconds, scene));
    else
        director.replaceScene(scene);
}

void ScreenLayer::lock(double seconds) {
    touchLocked = true;
    unlockAfter(seconds);
}

void ScreenLayer::unlockAfter(double seconds) {
    // touch_true clears the flag before it calls touchesBackOn, so a tap applied there finds the
    // screen unlocked.
    scheduleOnce("touch_true", seconds, [this] { touch_true(); });
}

bool shownScreenDrawnSideways() {
    eng::Scene* scene = eng::Director::instance().getRunningScene();
    // During a fade the running scene is the transition itself, so the screen has to be looked up
    // in the scene it is showing.
    if (auto* fade = dynamic_cast<eng::TransitionFade*>(scene)) scene = fade->getShownScene();
    if (!scene || scene->getChildren().empty()) return false;
    // createScreenScene adds the screen as the scene's only child, hence the front one. A
    // WaitingScreen is no ScreenLayer and counts as upright.
    auto* screen = dynamic_cast<const ScreenLayer*>(scene->getChildren().front());
    return screen && screen->isDrawnSideways();
}

/// The only child of a waiting scene (its class names the wait in screen listings).
class WaitingScreen : public eng::Layer {};

eng::Scene* waitForScreen(const char* screenType, eng::Scene* (*make)()) {
    using namespace eng;
    Scene* scene = Scene::create();
    WaitingScreen* waiting = createScreen<WaitingScreen>();
    if (!scene || !waiting) return nullptr;
    scene->addChild(waiting, 0);
    // Asks again every 0.05 s. The action belongs to `waiting`, a child of the scene, and the
    // lambda holds plain pointers.
    waiting->runAction(RepeatForever::create(Sequence::create({DelayTime::create(0.05), CallFunc::create([=] {
                                                                   Director& d = Director::instance();
                                                                   // While a fade brings this scene in, the running
                                                                   // scene is the transition, so the swap waits until
                                                                   // the fade is over. If make() returns null, the next
                                                                   // round tries again.
                                                                   if (d.getRunningScene() != scene ||
                                                                       !assets::screenReady(screenType))
                                                                       return;
                                                                   if (Scene* next = make())
                                                                       d.replaceScene(next);
                                                               })})));
    return scene;
}

void playEffect(const char* file) { eng::AudioEngine::instance().playEffect(file, false, 1.0f, 0.0f, 1.0f); }

eng::Store& store() { return eng::Store::instance(); }

void storeBool(const char* key, bool v) {
    store().setBoolForKey(key, v);
    store().save();
}

void storeInt(const char* key, int v) {
    store().setIntegerForKey(key, v);
    store().save();
}

void storeFloat(const char* key, float v) {
    store().setFloatForKey(key, v);
    store().save();
}

std::string indexedKey(const char* fmt, int i) {
    // snprintf cuts a key after 63 characters, so longer formats would lose their end. `fmt` must
    // take exactly one int.
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, i);
    return buf;
}
