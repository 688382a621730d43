// SPDX-License-Identifier: MIT
// Screen ids: each names its own screen, and switchTo fades (or not) for the time it is given.
#include <string>

#include "app/ScreenId.h"
#include "screen_fixture.h"

namespace {

class ScreenIdTest : public ScreenTest {};

TEST_F(ScreenIdTest, EachIdMakesTheScreenScriptsKnowByName) {
    const struct {
        ScreenId id;
        const char* screen;
    } cases[] = {
        {ScreenId::Splash, "SplashScreen"},
        {ScreenId::MainMenu, "Main_Screen"},
        {ScreenId::LevelSelect, "Level_Screen"},
        {ScreenId::CardSetUp, "level_1"},
        {ScreenId::Shop, "level_2"},
        {ScreenId::CashMachine, "level_3"},
    };
    for (const auto& c : cases) {
        eng::Scene* scene = sceneFor(c.id);
        ASSERT_NE(scene, nullptr) << c.screen;
        ASSERT_EQ(scene->getChildren().size(), 2u) << c.screen;  // the screen, the say-again button over it
        EXPECT_EQ(className(scene->getChildren().front()), c.screen);
        EXPECT_EQ(className(scene->getChildren().back()), "tavrin::SayAgainButton");
    }
}

TEST_F(ScreenIdTest, SwitchFadesForItsTimeOrReplacesAtOnce) {
    const struct {
        double fade;
        int frames;
    } cases[] = {{0, 0}, {0.5, 30}, {1.0, 60}};
    for (const auto& c : cases) {
        director().runWithScene(sceneFor(ScreenId::MainMenu));
        frames(1);
        switchTo(ScreenId::LevelSelect, c.fade);
        frames(1);
        EXPECT_EQ(className(nextScreen()), "Level_Screen") << c.fade;
        EXPECT_EQ(fadeFrames(), c.frames) << c.fade;
        director().reset();
        director().setView(std::make_unique<eng::View>("test", eng::Size{768, 1024}));
    }
}

}  // namespace
