// SPDX-License-Identifier: MIT
// Which screen each screen id stands for, made from the screen table (app/ScreenTable.h): the
// one file that knows every screen and level.
#include "app/SayAgainButton.h"
#include "app/ScreenId.h"
#include "screen_headers.h"  // FOLDER/CLASS.h of every row of the table, listed by CMake

namespace {

eng::Scene* screenScene(ScreenId id) {
    switch (id) {
#define TAVRIN_SCREEN_CASE(id, cls, folder, pack) \
    case ScreenId::id:                            \
        return cls::createScene();
        TAVRIN_SCREENS(TAVRIN_SCREEN_CASE)
#undef TAVRIN_SCREEN_CASE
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
