// SPDX-License-Identifier: MIT
#include "SplashScreen.h"

#include "app/CommanBridge.h"
#include "app/GameApp.h"
#include "engine/plugin.h"
#include "engine/sprite.h"

// Stretches one picture over the whole screen and arms a one-shot 2.5 s timer. When it fires,
// gotoHome sets up the plugins and the bridge's plugin kit before it switches to the main menu.
bool SplashScreen::init() {
    if (!Layer::init()) return false;
    eng::Sprite* picture = eng::Sprite::create("Default1.png");
    eng::Size own = picture->getContentSize();
    // A picture without a width keeps scale 1 instead of dividing by zero.
    picture->setScaleX(own.width > 0 ? screenSize.width / own.width : 1);
    picture->setScaleY(own.height > 0 ? screenSize.height / own.height : 1);
    picture->setPosition(designX(384), designY(512));
    addChild(picture, 0);
    scheduleOnce("gotoHome", 2.5, [this] { gotoHome(); });
    return true;
}

void SplashScreen::gotoHome() {
    eng::plugin::ads().init();
    eng::plugin::review().init();
    eng::plugin::analytics().init();
    CommanBridge::getInstance()->loadPluginKit();
    switchTo(ScreenId::MainMenu, 0);
}
