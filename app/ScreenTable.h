// SPDX-License-Identifier: MIT
// Every screen of the game, once: the one list a new screen is added to.
//
//   X(ID, CLASS, FOLDER, PACK)
//   ID      the ScreenId the game switches to (app/ScreenId.h)
//   CLASS   the screen's class, with `static eng::Scene* createScene()`, in FOLDER/CLASS.h and
//           FOLDER/CLASS.cpp; QA scripts know the screen by this name (`expect screen CLASS`)
//   FOLDER  screens or levels
//   PACK    the web build's asset pack the screen waits for (platform/web/packs.txt)
//
// Made from this list: the ScreenId enum, the registry (screens/registry.cpp, with the headers
// CMake lists from it), the web build's screen sources and the screens each pack is waited for
// by (platform/web/make_site.py). tests/screen_table.test.sh checks packs.txt and the unit
// tests against it.
#pragma once

// clang-format off
#define TAVRIN_SCREENS(X)                          \
    X(Splash,      SplashScreen, screens, boot)    \
    X(MainMenu,    Main_Screen,  screens, menu)    \
    X(LevelSelect, Level_Screen, screens, levels)  \
    X(CardSetUp,   level_1,      levels,  level_1) \
    X(Shop,        level_2,      levels,  level_2) \
    X(CashMachine, level_3,      levels,  level_3)
// clang-format on
