// SPDX-License-Identifier: MIT
// The game's screens by name, so that screens reach each other without including each other.
#pragma once

namespace eng {
class Scene;
}

enum class ScreenId {
    Splash,       // SplashScreen
    MainMenu,     // Main_Screen
    LevelSelect,  // Level_Screen
    CardSetUp,    // level_1
    Shop,         // level_2
    CashMachine,  // level_3
};

/// A new scene holding a new screen `id` (screens/registry.cpp maps ids to screens).
eng::Scene* sceneFor(ScreenId id);

/// Replaces the running scene with a new screen `id` inside a fade of `fadeSeconds` through
/// black; 0 replaces it at once, without a fade.
void switchTo(ScreenId id, double fadeSeconds);
