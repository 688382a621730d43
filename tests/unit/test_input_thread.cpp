// SPDX-License-Identifier: MIT
// Input is queued on the main thread only: a debug build stops on a touch, key or typing queued
// from another thread; on the main thread it arrives at the next tick.
#include <thread>

#include "engine/event.h"
#include "engine_fixture.h"

namespace {

class InputThreadTest : public EngineTest {};

TEST_F(InputThreadTest, MainThreadInputArrivesAtTheNextTick) {
    eng::Layer* layer = runLayer();
    int keys = 0;
    auto* k = eng::EventListenerKeyboard::create();
    k->onKeyReleased = [&keys](int, eng::Event*) { ++keys; };
    director().getEventDispatcher().addEventListenerWithSceneGraphPriority(k, layer);
    frames(1);
    director().queueKey(eng::KEY_BACK, false);
    EXPECT_EQ(keys, 0);
    frames(1);
    EXPECT_EQ(keys, 1);
}

TEST_F(InputThreadTest, InputFromAnotherThreadStopsADebugBuild) {
    director().bindMainThread();
    const auto fromAnotherThread = [](auto queue) {
        std::thread t(queue);
        t.join();
    };
    EXPECT_DEBUG_DEATH(fromAnotherThread([] { eng::Director::instance().queueKey(eng::KEY_BACK, false); }),
                       "main thread");
    EXPECT_DEBUG_DEATH(fromAnotherThread([] {
                           eng::Director::instance().queueTouches(eng::TouchPhase::Began, {{0, {1, 1}}});
                       }),
                       "main thread");
    EXPECT_DEBUG_DEATH(fromAnotherThread([] { eng::Director::instance().queueText("a"); }), "main thread");
}

}  // namespace
