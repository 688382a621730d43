// Level 1 (being built).
#pragma once
#include "app/ScreenFrame.h"

class level_1 : public eng::Layer {
public:
    static level_1* create() { return createScreen<level_1>(); }
    static eng::Scene* createScene() { return createScreenScene<level_1>(); }
    bool init() override;
};
