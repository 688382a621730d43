// SPDX-License-Identifier: MIT
// Every test runs on an engine of its own: the one it used is shut down when it ends.
#include <gtest/gtest.h>

#include "engine/engine.h"

namespace {

class FreshEngine : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { eng::Engine::shutDown(); }
    void OnTestEnd(const ::testing::TestInfo&) override { eng::Engine::shutDown(); }
};

const bool kInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshEngine);
    return true;
}();

}  // namespace
