// Level 2 (being built).
#pragma once
#include "app/ScreenFrame.h"

class level_2 : public eng::Layer {
public:
    static level_2* create() { return createScreen<level_2>(); }
    static eng::Scene* createScene() { return createScreenScene<level_2>(); }
    bool init() override;
};
