// SPDX-License-Identifier: MIT
// Level select timings a QA script cannot see: the fade of each way out, and the Back key
// before the 1.0 s keypad timer (from the main menu the 1.0 s fade in always outlasts it).
#include <functional>
#include <string>

#include "levels/level_1.h"
#include "levels/level_2.h"
#include "levels/level_3.h"
#include "screen_fixture.h"
#include "screens/Level_Screen.h"
#include "screens/Main_Screen.h"

using namespace eng;

namespace {

class LevelSelectTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        director().runWithScene(Level_Screen::createScene());
        frames(1);
    }
};

struct WayOut {
    const char* name;
    float x, y;  // a tap there, or a Back press when x < 0
    std::function<bool(Node*)> isTarget;
    int frames;  // fade length at 60 frames per second
};

TEST_F(LevelSelectTest, EachWayOutFadesToItsScreenForItsTime) {
    const WayOut cases[] = {
        {"level button 1", 135, 322, is<level_1>, 60}, {"level button 2", 390, 294, is<level_3>, 60},
        {"level button 3", 633, 297, is<level_2>, 30}, {"home", 60, 965, is<Main_Screen>, 60},
        {"back key", -1, -1, is<Main_Screen>, 42},
    };
    for (const WayOut& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        frames(126);  // 2.1 s: Home has slid in
        if (c.x < 0) {
            director().queueKey(KEY_BACK, false);
            frames(1);
        } else {
            tap(c.x, c.y);
        }
        ASSERT_TRUE(director().isInTransition());
        EXPECT_TRUE(c.isTarget(nextScreen()));
        EXPECT_EQ(fadeFrames(), c.frames);
    }
}

TEST_F(LevelSelectTest, BackWorksBeforeTheKeypadTimer) {
    frames(30);  // 0.5 s after the build
    director().queueKey(KEY_BACK, false);
    frames(1);
    ASSERT_TRUE(director().isInTransition());
    EXPECT_TRUE(is<Main_Screen>(nextScreen()));
}

}  // namespace
