// SPDX-License-Identifier: MIT
// Every row of the screen table (app/ScreenTable.h) makes its own screen, under the class name
// QA scripts know it by; a row added to the table is checked here without a change.
#include <set>
#include <string>

#include "app/ScreenId.h"
#include "screen_fixture.h"

namespace {

class ScreenTableTest : public ScreenTest {};

TEST_F(ScreenTableTest, EveryRowMakesItsScreenUnderItsName) {
    std::set<std::string> names;
    for (ScreenId id : kAllScreens) {
        const std::string name = screenClassName(id);
        EXPECT_TRUE(names.insert(name).second) << "two rows name " << name;
        eng::Scene* scene = sceneFor(id);
        ASSERT_NE(scene, nullptr) << name;
        ASSERT_FALSE(scene->getChildren().empty()) << name;  // the screen first, what lies over it after
        EXPECT_EQ(className(scene->getChildren().front()), name);
    }
    EXPECT_EQ(names.size(), std::size(kAllScreens));
}

}  // namespace
