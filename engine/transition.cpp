// SPDX-License-Identifier: MIT
#include "transition.h"

#include <algorithm>

#include "director.h"
#include "renderer.h"

namespace eng {

// Plays a timed change from the running scene to an incoming one, then hands the incoming one to
// the Director. onEnter takes the running scene as out_ and enters in_ at once, so the new scene
// is live before it is shown; update counts the time and calls finish once, while draw puts a
// colour quad over one of the two scenes. Both scenes stay retained until the transition dies.
bool TransitionScene::initWithScene(double duration, Scene* in) {
    if (!Scene::init() || !in) return false;
    duration_ = duration;
    in_ = in;
    in_->retain();
    return true;
}

TransitionScene::~TransitionScene() {
    if (in_) in_->release();
    if (out_) out_->release();
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    out_ = Director::instance().getRunningScene();
    if (out_ == this) out_ = nullptr;
    if (out_) out_->retain();
    if (!in_->isRunning()) in_->onEnter();
}

void TransitionScene::onExit() { Scene::onExit(); }

void TransitionScene::cleanup() { Scene::cleanup(); }

void TransitionScene::finish() {
    if (out_ && out_->isRunning()) {
        // The old scene leaves and is cleaned up here, before in_ takes over as the running scene.
        out_->onExit();
        out_->cleanup();
    }
    Director::instance().replaceScene(in_);
}

TransitionFade* TransitionFade::create(double duration, Scene* scene, Color3B color) {
    auto* t = new TransitionFade();
    if (!t->initWithScene(duration, scene)) {
        t->release();
        return nullptr;
    }
    t->color_ = color;
    t->autorelease();
    return t;
}

void TransitionFade::onEnter() {
    TransitionScene::onEnter();
    elapsed_ = 0;
    finished_ = false;
    scheduleUpdate();
}

void TransitionFade::update(double dt) {
    if (finished_) return;
    elapsed_ += dt;
    // The small tolerance lets rounded frame steps end on time; a zero duration ends at the first
    // update.
    if (elapsed_ >= duration_ - 1e-7) {
        finished_ = true;
        finish();
    }
}

Scene* TransitionFade::getShownScene() const {
    const double t = duration_ > 0 ? std::clamp(elapsed_, 0.0, duration_) : duration_;
    return t < duration_ / 2 ? out_ : in_;
}

void TransitionFade::draw(Renderer& r, const Affine&, uint8_t) {
    double half = duration_ / 2;
    double t = duration_ > 0 ? std::clamp(elapsed_, 0.0, duration_) : duration_;
    Scene* shown = getShownScene();
    // The cover reaches 1 at the midpoint, exactly where getShownScene swaps scenes: with duration
    // 2, times 0.5 and 1.5 both give 0.5, drawn as alpha 128.
    float cover = half > 0 ? float(t < half ? t / half : (duration_ - t) / half) : 0.0f;
    if (shown) shown->visit(r, Affine{}, 255);
    Size s = Director::instance().getVisibleSize();
    Color4B c{color_.r, color_.g, color_.b, uint8_t(std::clamp(cover, 0.0f, 1.0f) * 255 + 0.5f)};
    Vertex q[4];
    q[0].pos = {0, 0};
    q[1].pos = {s.width, 0};
    q[2].pos = {0, s.height};
    q[3].pos = {s.width, s.height};
    for (auto& v : q) v.color = c;
    r.drawQuad(nullptr, q);
}

}  // namespace eng
