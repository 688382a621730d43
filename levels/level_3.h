// Level 3 (being built).
#pragma once
#include "app/ScreenFrame.h"

class level_3 : public eng::Layer {
public:
    static level_3* create() { return createScreen<level_3>(); }
    static eng::Scene* createScene() { return createScreenScene<level_3>(); }
    bool init() override;
};
