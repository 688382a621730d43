// SPDX-License-Identifier: MIT
// Keypad taps kept through a lock: order, bounces, and hit areas of a finger's size.
#include <gtest/gtest.h>

#include <vector>

#include "app/Taps.h"

namespace {

// Checks the queue of kept keypad taps and the growth of small hit rectangles. Taps go in with
// their times, and drain asks for the next key until a negative number says none is left, so
// reading empties the queue.
std::vector<int> drain(taps::KeptTaps& kept) {
    std::vector<int> out;
    for (int k = kept.next(); k >= 0; k = kept.next()) out.push_back(k);
    return out;
}

TEST(KeptTaps, KeepsTapsInOrderAndDropsABounceOfTheSameKey) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, double>> locked;  // key, time, after key 1 was taken at 0
        std::vector<int> kept;
    };
    const Case cases[] = {
        {"other keys at once", {{2, 0.01}, {3, 0.02}}, {2, 3}},
        {"same key 0.1 s later", {{1, 0.1}}, {}},
        {"same key 0.24 s later", {{1, 0.24}}, {}},
        {"same key 0.25 s later", {{1, 0.25}}, {1}},
        {"same key 0.3 s later", {{1, 0.3}}, {1}},
        {"a bounce of a kept key", {{2, 0.3}, {2, 0.4}, {3, 0.45}}, {2, 3}},
        {"a kept key again after 0.25 s", {{2, 0.3}, {2, 0.6}}, {2, 2}},
    };
    for (const Case& c : cases) {
        taps::KeptTaps kept;
        // Key 1 starts its bounce window at time 0: a repeat at 0.24 s is dropped, one at exactly
        // 0.25 s is kept.
        kept.taken(1, 0);
        for (auto [key, at] : c.locked) kept.keep(key, at);
        EXPECT_EQ(drain(kept), c.kept) << c.name;
    }
}

TEST(KeptTaps, ClearDropsWhatIsKept) {
    taps::KeptTaps kept;
    kept.keep(4, 0);
    kept.keep(7, 0.1);
    kept.clear();
    EXPECT_TRUE(kept.empty());
    EXPECT_EQ(kept.next(), -1);
    EXPECT_TRUE(kept.keep(1, 0.2));
    EXPECT_EQ(drain(kept), std::vector<int>{1});
}

TEST(HitArea, GrowsSmallRectsAboutTheirCentreAndKeepsLargeOnes) {
    EXPECT_EQ(taps::atLeastFingerSize({100, 200, 20, 30}), (eng::Rect{88, 193, 44, 44}));
    EXPECT_EQ(taps::atLeastFingerSize({0, 0, 110, 90}), (eng::Rect{0, 0, 110, 90}));
    // Only the height is short: 44 - 33 = 11, half of it below, so y moves from 10 to 4.5 and x
    // stays.
    EXPECT_EQ(taps::atLeastFingerSize({10, 10, 60, 33}), (eng::Rect{10, 4.5f, 60, 44}));
}

}  // namespace
