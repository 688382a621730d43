// The level select.
#pragma once
#include "app/ScreenFrame.h"

class Level_Screen : public eng::Layer {
public:
    static Level_Screen* create() { return createScreen<Level_Screen>(); }
    static eng::Scene* createScene() { return createScreenScene<Level_Screen>(); }
    bool init() override;
};
