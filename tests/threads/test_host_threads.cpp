// SPDX-License-Identifier: MIT
// Real threads call the three host entries before the game is up and while it plays. Built
// with -fsanitize=thread in the ci-tsan preset, where any race report fails the run.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/CommanBridge.h"
#include "app/StoreKeys.h"
#include "engine/director.h"
#include "engine/store.h"
#include "platform/headless/headless.h"

namespace {

using Entry = void (*)(eng::native::Env*, void*);
const Entry kEntries[3] = {&Java_org_tavrin_game_AppActivity_saveShareCallback,
                           &Java_org_tavrin_game_AppActivity_resetviewscale,
                           &Java_org_tavrin_game_AppActivity_resetviewscale1};

// Three threads calling every entry in turn, each from a different one, until stopped (or
// `rounds` times each when rounds > 0).
class Hammer {
public:
    void start(int rounds = 0) {
        stop_ = false;
        for (int t = 0; t < 3; ++t)
            threads_.emplace_back([this, t, rounds] {
                for (int i = 0; rounds == 0 ? !stop_.load() : i < rounds; ++i)
                    kEntries[(t + i) % 3](nullptr, nullptr);
            });
    }
    void stop() {
        stop_ = true;
        for (auto& t : threads_) t.join();
        threads_.clear();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

// Ticks the game itself, and hammers the entries during a stretch of play.
class HammeringPlatform : public ScriptPlatform {
public:
    int64_t from = 0, to = 0;  // frames during which the hammer runs
    Hammer hammer;

    bool open() override { return true; }
    eng::Size frameSize() const override { return {768, 1024}; }
    std::unique_ptr<eng::AudioBackend> openAudio() override { return nullptr; }
    bool advance(int64_t frames) override {
        for (int64_t i = 0; i < frames; ++i) {
            if (frame_ == from) hammer.start();
            if (frame_ == to) hammer.stop();
            eng::Director& d = eng::Director::instance();
            if (d.isAnimating()) d.tick(1.0 / 60);
            ++frame_;
        }
        return true;
    }
    bool screenshot(const std::string&) override { return false; }

private:
    int64_t frame_ = 0;
};

std::string makeTempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tavrin-threads-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    return mkdtemp(buf.data()) ? buf.data() : "";
}

TEST(HostThreads, CallsBeforeTheGameIsUpWaitAndCallsDuringPlayAreSafe) {
    // Before the launch: nothing may run on the calling threads; the last call is kept.
    Hammer early;
    early.start(3000);
    early.stop();
    std::thread([] { Java_org_tavrin_game_AppActivity_resetviewscale(nullptr, nullptr); }).join();
    EXPECT_FALSE(eng::Store::instance().has(keys::AdScaleRatio));

    const std::string dir = makeTempDir();
    ASSERT_FALSE(dir.empty());
    const std::string script = dir + "/play.qa";
    std::ofstream(script) << "wait 0.0167\n"
                             "expect store AdScaleRatio 0.92\n"
                             "wait 5.2\n"
                             "tap 367 234\n"
                             "wait 1.1\n"
                             "expect screen Level_Screen\n"
                             "wait 2\n"
                             "host resetviewscale1\n"
                             "wait 1.1\n"
                             "expect store AdScaleRatio 1\n"
                             "expect screen Level_Screen\n";
    Options options;
    options.headless = true;
    options.script = script;
    options.dataDir = dir + "/data";
    HammeringPlatform platform;
    platform.from = 320;  // the fade to the level select and the screen after it
    platform.to = 480;
    EXPECT_EQ(runHeadless(options, nullptr, &platform), 0);

    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
