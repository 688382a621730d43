// SPDX-License-Identifier: MIT
// Calls handed over to the main thread, and the host entries that use them.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/CommanBridge.h"
#include "app/StoreKeys.h"
#include "engine/director.h"
#include "engine/store.h"
#include "engine_fixture.h"

namespace {

// Tests calls that another thread queues for the main thread and that a later frame runs. The
// first test uses the director directly and records which callbacks run and in what order; the
// second goes through the Java entry points and looks at the stored value and the number of
// flushes. Both join the calling thread before running a frame, so the whole batch is already
// waiting and the outcome does not hang on thread timing.
class HandOverTest : public EngineTest {};

TEST_F(HandOverTest, PendingCallOfTheSameKindIsReplacedByTheLatest) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> calls;  // (kind, name); kind "" never merges
        std::vector<std::string> ran;
    };
    // A replacing call takes its place at the end, not the slot of the one it replaces: a1, b1, a2
    // runs as b1, a2.
    const std::vector<Case> cases = {
        {{{"a", "a1"}, {"a", "a2"}, {"a", "a3"}}, {"a3"}},
        {{{"a", "a1"}, {"b", "b1"}, {"a", "a2"}}, {"b1", "a2"}},
        {{{"", "x1"}, {"", "x2"}, {"a", "a1"}, {"", "x3"}}, {"x1", "x2", "a1", "x3"}},
        {{{"b", "b1"}, {"a", "a1"}, {"b", "b2"}, {"a", "a2"}}, {"b2", "a2"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> ran;
        std::thread caller([&] {
            for (const auto& [kind, name] : c.calls)
                director().performInMainThread(kind, [&ran, n = name] { ran.push_back(n); });
        });
        caller.join();
        EXPECT_TRUE(ran.empty());
        frames(1);
        EXPECT_EQ(ran, c.ran);
        // A second frame shows that calls are dropped once they have run.
        frames(1);
        EXPECT_EQ(ran, c.ran);
    }
}

class CountingStore : public eng::Store {
public:
    int flushes = 0;
    bool flush() override {
        ++flushes;
        return true;
    }
};

TEST_F(HandOverTest, FloodOfViewScaleCallsSavesOnceAndKeepsTheLastValue) {
    auto owned = std::make_unique<CountingStore>();
    // The reference has to be taken before the move, which leaves owned empty.
    CountingStore& store = *owned;
    eng::Store::setInstance(std::move(owned));
    eng::Layer* layer = runLayer();
    eng::Scene* scene = director().getRunningScene();
    ASSERT_NE(layer, nullptr);

    std::thread host([] {
        for (int i = 0; i < 20000; ++i) {
            Java_org_tavrin_game_AppActivity_resetviewscale1(nullptr, nullptr);
            Java_org_tavrin_game_AppActivity_saveShareCallback(nullptr, nullptr);
            Java_org_tavrin_game_AppActivity_resetviewscale(nullptr, nullptr);
        }
    });
    host.join();
    frames(1);
    EXPECT_FLOAT_EQ(store.getFloatForKey(keys::AdScaleRatio), 0.92f);
    EXPECT_LE(store.flushes, 2);  // one save per kind still waiting, not one per call
    frames(60);
    EXPECT_FLOAT_EQ(scene->getScaleY(), 0.92f);

    eng::Store::setInstance(nullptr);
}

}  // namespace
