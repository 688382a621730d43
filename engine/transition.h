// SPDX-License-Identifier: MIT
// Scene transitions: a fade through a colour.
#pragma once
#include "layer.h"

namespace eng {

class TransitionScene : public Scene {
public:
    Scene* getInScene() const { return in_; }
    Scene* getOutScene() const { return out_; }
    ~TransitionScene() override;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    /// Called when the transition is over: the incoming scene becomes the running scene.
    void finish();

protected:
    bool initWithScene(double duration, Scene* in);
    double duration_ = 0;
    Scene* in_ = nullptr;
    Scene* out_ = nullptr;
};

/// First half: the old scene fades to the colour; second half: the new one fades in.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(double duration, Scene* scene, Color3B color = Color3B::black());
    void onEnter() override;
    void draw(Renderer& r, const Affine& world, uint8_t opacity) override;
    void update(double dt) override;
    /// The scene drawn now: the old one in the first half, the new one in the second.
    Scene* getShownScene() const;

private:
    Color3B color_;
    double elapsed_ = 0;
    bool finished_ = false;
};

}  // namespace eng
