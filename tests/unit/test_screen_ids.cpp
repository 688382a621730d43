// SPDX-License-Identifier: MIT
// Screen ids: each names its own screen, and switchTo fades (or not) for the time it is given.
#include <string>

#include "app/ScreenId.h"
#include "app/StoreKeys.h"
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

// A platform that launches in steps (the web, a task each) gets what one go gives: the saved
// switches from the first step, and the splash, the first screen, only from the last.
TEST_F(ScreenIdTest, LaunchInStepsShowsTheSplashOnlyAtTheLastStep) {
    GameApp app;
    EXPECT_TRUE(app.launchStep(0));
    EXPECT_TRUE(eng::Store::instance().getBoolForKey(keys::isGameLaunchFirstTime));
    EXPECT_TRUE(eng::Store::instance().getBoolForKey(keys::isMusicOn));
    EXPECT_EQ(director().getCurrentScreenScene(), nullptr);
    EXPECT_TRUE(app.launchStep(1));
    EXPECT_EQ(director().getCurrentScreenScene(), nullptr);
    EXPECT_FALSE(app.launchStep(2));
    frames(1);
    EXPECT_EQ(className(nextScreen()), "SplashScreen");
}

}  // namespace
