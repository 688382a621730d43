// SPDX-License-Identifier: MIT
// Which screen each screen id stands for: the one file that knows every screen and level.
#include "app/SayAgainButton.h"
#include "app/ScreenId.h"
#include "levels/level_1.h"
#include "levels/level_2.h"
#include "levels/level_3.h"
#include "screens/Level_Screen.h"
#include "screens/Main_Screen.h"
#include "screens/SplashScreen.h"

namespace {

eng::Scene* screenScene(ScreenId id) {
    switch (id) {
        case ScreenId::Splash:
            return SplashScreen::createScene();
        case ScreenId::MainMenu:
            return Main_Screen::createScene();
        case ScreenId::LevelSelect:
            return Level_Screen::createScene();
        case ScreenId::CardSetUp:
            return level_1::createScene();
        case ScreenId::Shop:
            return level_2::createScene();
        case ScreenId::CashMachine:
            return level_3::createScene();
    }
    return nullptr;
}

}  // namespace

eng::Scene* sceneFor(ScreenId id) {
    eng::Scene* scene = screenScene(id);
    // Over the screen: the say-again button.
    if (scene)
        if (auto* sayAgain = tavrin::SayAgainButton::create(id)) scene->addChild(sayAgain, 100);
    return scene;
}
