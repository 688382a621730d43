// SPDX-License-Identifier: MIT
// The home screen: snow, clouds, the girl at the cash machine, the music switch, play and
// more apps. Back opens the host's exit dialog.
#pragma once
#include "app/ScreenFrame.h"
#include "engine/event.h"

namespace eng {
class ParticleSystem;
class Sprite;
}  // namespace eng

class Main_Screen : public ScreenLayer {
public:
    static Main_Screen* create() { return createScreen<Main_Screen>(); }
    static eng::Scene* createScene() { return createScreenScene<Main_Screen>(); }
    bool init() override;

    void onTouchesBegan(const eng::TouchBatch& touches, eng::Event* event);
    void onTouchesMoved(const eng::TouchBatch& touches, eng::Event* event);
    void onTouchesEnded(const eng::TouchBatch& touches, eng::Event* event);
    void onKeyReleased(int keyCode) override;

    void Entery_Effect();
    void set_touch_on();
    /// "Press Play", once, after the menu has been left untouched for kIdleSeconds.
    void waitForPlay();
    static constexpr double kIdleSeconds = 5.0;
    void sayPressPlay();
    bool playPrompted;
    void enableKeypad();
    /// The music button's picture for the current music switch.
    void showMusicSwitch();

    /// The maker's page that lists its other apps.
    static constexpr const char* kMoreAppsUrl = "https://tavrin.app/more-games";

private:
    eng::EventListenerTouchAllAtOnce* touchListener;
    eng::Sprite* backgroundSprite;
    eng::ParticleSystem* snowEffect;
    eng::Sprite* cloudSprites[2];
    eng::Sprite* titleSprite;
    eng::Sprite* atmSprite;
    eng::Sprite* girlSprite;
    eng::Sprite* dollarSprites[4];
    eng::Sprite* playButton;
    eng::Sprite* soundButton;
    eng::Sprite* moreAppsButton;
    eng::ParticleSystem* sparkleEffect;
};
