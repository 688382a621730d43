// SPDX-License-Identifier: MIT
// Which screen each screen id stands for: the one file that knows every screen and level.
#include "app/ScreenId.h"
#include "levels/level_1.h"
#include "levels/level_2.h"
#include "levels/level_3.h"
#include "screens/Level_Screen.h"
#include "screens/Main_Screen.h"
#include "screens/SplashScreen.h"

eng::Scene* sceneFor(ScreenId id) {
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
