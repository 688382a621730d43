// SPDX-License-Identifier: MIT
// The level select: the three levels, the balance, the PIN reminder and the way home.
// Takes one tap per visit; Back returns to the main menu.
#pragma once
#include "app/ScreenFrame.h"
#include "engine/event.h"

namespace eng {
class Label;
class ParticleSystem;
class Sprite;
}  // namespace eng

class Level_Screen : public ScreenLayer {
public:
    static Level_Screen* create() { return createScreen<Level_Screen>(); }
    static eng::Scene* createScene() { return createScreenScene<Level_Screen>(); }
    bool init() override;

    void onTouchesBegan(const eng::TouchBatch& touches, eng::Event* event);
    void onTouchesMoved(const eng::TouchBatch& touches, eng::Event* event);
    void onTouchesEnded(const eng::TouchBatch& touches, eng::Event* event);
    void onKeyReleased(int keyCode) override;

    void enableKeypad();

private:
    void openLevel(int index);
    void goHome();

    eng::EventListenerTouchAllAtOnce* touchListener;
    eng::Sprite* backgroundSprite;
    eng::Sprite* cloudSprites[2];
    eng::ParticleSystem* snowEffect;
    eng::Sprite* levelButtons[3];
    int touchedLevel;  // the level button a touch went down on and has its name said (-1: none)
    eng::Sprite* homeButton;
    eng::Sprite* balancePanel;
    eng::Label* balanceLabel;
    eng::ParticleSystem* sparkleEffect;
    eng::Label* pinCaptionLabel;
    eng::Label* pinDigitLabels[4];
};
