// SPDX-License-Identifier: MIT
// The first screen: one full-screen picture for 2.5 s, then the main menu.
#pragma once
#include "app/ScreenFrame.h"

class SplashScreen : public ScreenLayer {
public:
    static SplashScreen* create() { return createScreen<SplashScreen>(); }
    static eng::Scene* createScene() { return createScreenScene<SplashScreen>(); }
    bool init() override;
    void gotoHome();
};
