// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/native.h"

namespace nat = eng::native;

namespace {

constexpr const char* kClass = "org/example/test/Host";

// Registers two host methods under one class for each test and counts their calls. The count of
// live references is compared with its value at the start, so a test that keeps a reference from a
// lookup fails in TearDown.
class Native : public ::testing::Test {
protected:
    void SetUp() override {
        // Read before the test makes any lookup, so later checks measure only the references it
        // adds.
        baseRefs = nat::liveLocalRefs();
        // The callback holds a pointer to the fixture, so it must be unregistered before the
        // fixture is destroyed; TearDown does that.
        nat::registerStaticMethod(kClass, "isReady", "()Z", [this] {
            ++calls;
            return int64_t(answer);
        });
        nat::registerStaticMethod(kClass, "ping", "()V", [this] {
            ++calls;
            // A "()V" method also returns an int64_t here; callStaticVoidMethod yields no value to
            // its caller.
            return int64_t(0);
        });
    }
    void TearDown() override {
        nat::unregisterStaticMethod(kClass, "isReady", "()Z");
        nat::unregisterStaticMethod(kClass, "ping", "()V");
        EXPECT_EQ(nat::liveLocalRefs(), baseRefs) << "a class reference was not released";
    }
    int baseRefs = 0;
    int calls = 0;
    int answer = 1;
};

}  // namespace

TEST_F(Native, LookupFailsForMissingClassMethodOrSignature) {
    struct Case {
        const char* cls;
        const char* name;
        const char* sig;
    };
    // The first four cases spoil one part of a valid lookup each: the class, the letter case of
    // the name, the return type, the parameter list. The rest pass an empty class or a null
    // argument, which must fail without crashing.
    for (Case c :
         {Case{"org/example/test/Other", "isReady", "()Z"}, Case{kClass, "isready", "()Z"},
          Case{kClass, "isReady", "()V"}, Case{kClass, "isReady", "(I)Z"}, Case{"", "isReady", "()Z"},
          Case{nullptr, "isReady", "()Z"}, Case{kClass, nullptr, "()Z"}, Case{kClass, "isReady", nullptr}}) {
        nat::MethodInfo info;
        EXPECT_FALSE(nat::getStaticMethodInfo(info, c.cls, c.name, c.sig))
            << (c.cls ? c.cls : "null") << " " << (c.name ? c.name : "null") << " "
            << (c.sig ? c.sig : "null");
        // A failed lookup leaves both handles null and adds no reference, so there is nothing to
        // release.
        EXPECT_EQ(info.classID, nullptr);
        EXPECT_EQ(info.methodID, nullptr);
    }
    EXPECT_EQ(nat::liveLocalRefs(), baseRefs);
}

TEST_F(Native, CallsReachTheRegisteredMethodAndReturnItsResult) {
    nat::MethodInfo info;
    ASSERT_TRUE(nat::getStaticMethodInfo(info, kClass, "isReady", "()Z"));
    EXPECT_EQ(info.env, nat::currentEnv());
    ASSERT_NE(info.classID, nullptr);
    EXPECT_EQ(info.classID->classPath, kClass);
    EXPECT_EQ(nat::liveLocalRefs(), baseRefs + 1);
    EXPECT_TRUE(nat::callStaticBooleanMethod(info));
    answer = 0;
    EXPECT_FALSE(nat::callStaticBooleanMethod(info));
    // Both calls count, the one that returned false too: the answer comes from the host method,
    // not from a failed call.
    EXPECT_EQ(calls, 2);
    nat::deleteLocalRef(info);
    EXPECT_EQ(nat::liveLocalRefs(), baseRefs);

    nat::MethodInfo ping;
    ASSERT_TRUE(nat::getStaticMethodInfo(ping, kClass, "ping", "()V"));
    nat::callStaticVoidMethod(ping);
    EXPECT_EQ(calls, 3);
    nat::deleteLocalRef(ping);
}

TEST_F(Native, MethodIdIsStableAcrossLookups) {
    nat::MethodInfo a, b;
    ASSERT_TRUE(nat::getStaticMethodInfo(a, kClass, "isReady", "()Z"));
    ASSERT_TRUE(nat::getStaticMethodInfo(b, kClass, "isReady", "()Z"));
    EXPECT_EQ(a.methodID, b.methodID);
    EXPECT_NE(a.classID, b.classID);  // each lookup makes its own reference
    EXPECT_EQ(nat::liveLocalRefs(), baseRefs + 2);
    nat::deleteLocalRef(a);
    nat::deleteLocalRef(b);
}

TEST_F(Native, CallAfterUnregisterDoesNothing) {
    nat::MethodInfo info, ping;
    ASSERT_TRUE(nat::getStaticMethodInfo(info, kClass, "isReady", "()Z"));
    ASSERT_TRUE(nat::getStaticMethodInfo(ping, kClass, "ping", "()V"));
    nat::unregisterStaticMethod(kClass, "isReady", "()Z");
    // Unregistering removes isReady alone; clearing also takes ping, so both handles already
    // looked up now point to removed methods.
    nat::clearRegistry();
    EXPECT_FALSE(nat::callStaticBooleanMethod(info));
    nat::callStaticVoidMethod(ping);
    EXPECT_EQ(calls, 0);
    nat::MethodInfo again;
    EXPECT_FALSE(nat::getStaticMethodInfo(again, kClass, "isReady", "()Z"));
    nat::deleteLocalRef(info);
    nat::deleteLocalRef(ping);

    // Registered again, the same method answers once more through a new lookup.
    nat::registerStaticMethod(kClass, "isReady", "()Z", [] { return int64_t(1); });
    // The failed lookup above left no reference in this MethodInfo, so it can be filled again.
    ASSERT_TRUE(nat::getStaticMethodInfo(again, kClass, "isReady", "()Z"));
    EXPECT_TRUE(nat::callStaticBooleanMethod(again));
    nat::deleteLocalRef(again);
}

TEST_F(Native, ReleasingTwiceIsHarmless) {
    nat::MethodInfo info;
    ASSERT_TRUE(nat::getStaticMethodInfo(info, kClass, "ping", "()V"));
    nat::deleteLocalRef(info);
    // The count goes from baseRefs + 1 to baseRefs at the first release and must stay there at the
    // second.
    nat::deleteLocalRef(info);
    EXPECT_EQ(nat::liveLocalRefs(), baseRefs);
}

TEST_F(Native, HostMethodMayUseTheRegistry) {
    // A host method that looks up another method must not deadlock.
    nat::registerStaticMethod(kClass, "nested", "()Z", [] {
        nat::MethodInfo inner;
        // Returning 0 turns a failed inner lookup into a false result, which the outer EXPECT_TRUE
        // reports.
        if (!nat::getStaticMethodInfo(inner, kClass, "isReady", "()Z")) return int64_t(0);
        bool r = nat::callStaticBooleanMethod(inner);
        nat::deleteLocalRef(inner);
        return int64_t(r);
    });
    nat::MethodInfo info;
    ASSERT_TRUE(nat::getStaticMethodInfo(info, kClass, "nested", "()Z"));
    EXPECT_TRUE(nat::callStaticBooleanMethod(info));
    nat::deleteLocalRef(info);
    // TearDown removes only isReady and ping, so a test unregisters its own additions.
    nat::unregisterStaticMethod(kClass, "nested", "()Z");
}

TEST_F(Native, LookupsFromManyThreads) {
    // Atomic because eight threads may run the callback at the same time.
    std::atomic<int> hits{0};
    nat::registerStaticMethod(kClass, "count", "()V", [&hits] {
        ++hits;
        return int64_t(0);
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 200; ++i) {
                nat::MethodInfo info;
                // A failed lookup is skipped here but still shows up, as the total then falls
                // short.
                if (!nat::getStaticMethodInfo(info, kClass, "count", "()V")) continue;
                nat::callStaticVoidMethod(info);
                nat::deleteLocalRef(info);
            }
        });
    // All threads must end before the total is read and the method is unregistered.
    for (auto& th : threads) th.join();
    // 8 threads times 200 rounds, one call each.
    EXPECT_EQ(hits.load(), 1600);
    // The callback refers to the local counter, so it must not stay registered after this test
    // returns.
    nat::unregisterStaticMethod(kClass, "count", "()V");
}
