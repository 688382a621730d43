// SPDX-License-Identifier: MIT
// Frames of the cash machine's 20-note payout with the saved game on a real disk: every note
// saves the balance. Plays the playthrough on the simulated clock with a file store in DIR and
// times each frame (the game's tick, no drawing) from the line "# payout: start" to
// "# payout: end": the worst frame, the mean and the 99th percentile, in milliseconds.
//
// tavrin_payout PLAYTHROUGH.qa DIR      (DIR: a new folder; removed at the end)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../play_script.h"
#include "app/GameApp.h"
#include "engine/application.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/store.h"
#include "engine/texture.h"
#include "engine/view.h"
#include "platform/posix/file_store.h"

namespace {

using Clock = std::chrono::steady_clock;

bool timing = false;
std::vector<double> frameMs;

void frame() {
    const auto t0 = Clock::now();
    eng::Director::instance().tick(1.0 / 60);
    if (timing) frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
}

// As the game runs it: behind the frame in builds that can.
template <class S>
void asInTheGame(S& s) {
    if constexpr (requires { s.writeBehind(); }) s.writeBehind();
}

std::unique_ptr<eng::Store> openStore(const std::string& dir) {
    auto s = std::make_unique<posix::FileStore>(dir);
    asInTheGame(*s);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PLAYTHROUGH.qa DIR\n", argv[0]);
        return 2;
    }
    if (!eng::assets::locateDefault(argv[0])) {
        std::fprintf(stderr, "tavrin_payout: no asset folder (set TAVRIN_ASSETS)\n");
        return 2;
    }
    const std::string dir = argv[2];
    std::filesystem::remove_all(dir);
    eng::Store::setInstance(openStore(dir));
    eng::AudioEngine::instance().setBackend(nullptr);
    eng::Director& d = eng::Director::instance();
    d.setView(std::make_unique<eng::View>("bench", eng::Size{768, 1024}));
    tavrin_start(nullptr);
    eng::Application* app = eng::Application::getInstance();
    if (!app) return 1;
    app->initGLContextAttrs();
    app->applicationDidFinishLaunching();
    // Plays the commands that move the game up to "# payout: end".
    bench::playScript(argv[1], frame, [](const std::string& line) {
        if (line == "# payout: start") timing = true;
        return line != "# payout: end";
    });
    d.reset();
    eng::TextureCache::instance().clear();
    eng::Store::setInstance(nullptr);  // waits for the last write
    std::filesystem::remove_all(dir);
    if (frameMs.empty()) {
        std::fprintf(stderr, "tavrin_payout: no \"# payout: start\" in %s\n", argv[1]);
        return 1;
    }
    std::vector<double> sorted = frameMs;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double v : sorted) sum += v;
    std::printf("frames %zu worst %.3f p99 %.3f mean %.3f\n", sorted.size(), sorted.back(),
                sorted[std::min(sorted.size() - 1, size_t(double(sorted.size()) * 0.99))],
                sum / double(sorted.size()));
    return 0;
}
