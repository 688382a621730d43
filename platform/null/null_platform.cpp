// SPDX-License-Identifier: MIT
// The null platform: every duty of a platform (platform/host.h) in its smallest form, nothing
// shown, heard or saved. It runs the game for a number of frames and exits. A new platform
// starts as a copy of this file: fill in each duty where it says what belongs there.
//   tavrin-null [FRAMES] [ASSET-FOLDER]     (default 300 frames, $TAVRIN_ASSETS)
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/store.h"
#include "platform/host.h"

namespace {

constexpr double kFrame = 1.0 / 60;

// Renderer: a real platform draws the triangles into its window (see platform/sdl/sdl_renderer
// or platform/web/gl_renderer); this one counts them.
class NullRenderer : public eng::Renderer {
public:
    long triangles = 0;
    void beginFrame(eng::Size /*design*/, eng::Color4B /*clear*/) override {}
    void drawTriangles(eng::Texture*, const eng::Vertex*, int count, eng::BlendMode) override {
        triangles += count / 3;
    }
    void endFrame() override {}
};

class NullLoop : public platform::Loop {
public:
    explicit NullLoop(long frames) : frames_(frames) {}

    // Window or surface: open it with eng::View::getGLContextAttrs() and make the renderer.
    bool open() override {
        eng::Director::instance().setRenderer(&renderer_);
        return true;
    }
    // Its size in pixels: touches are measured in these.
    eng::Size frameSize() const override { return {768, 1024}; }
    // Sound: an eng::AudioBackend on the device; null plays silently.
    std::unique_ptr<eng::AudioBackend> openAudio() override { return nullptr; }
    // Input: turn the machine's touches, keys and typing into Director::queueTouches, queueKey,
    // queueText... on the main thread, and follow eng::textinput::setHandler for the keyboard.
    void startInput() override {}
    // Clock: one Director::tick per frame with the time that passed, until the game ends.
    int run() override {
        eng::Director& d = eng::Director::instance();
        long n = 0;
        for (; n < frames_ && !quit; ++n) d.tick(kFrame);
        std::printf("null platform: %ld frames, %ld triangles drawn, a scene %s\n", n, renderer_.triangles,
                    d.getRunningScene() ? "running" : "missing");
        return n == frames_ && d.getRunningScene() && renderer_.triangles > 0 ? 0 : 1;
    }
    // Let go of the window, the renderer and the input.
    void close() override { eng::Director::instance().setRenderer(nullptr); }

    bool quit = false;

private:
    long frames_;
    NullRenderer renderer_;
};

// Opening a link: a real platform hands the http(s) URL to the system's browser.
bool openNowhere(const std::string& url) {
    eng::log("null platform: not opening %s", url.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const long frames = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 300;
    const char* assets = argc > 2 ? argv[2] : std::getenv("TAVRIN_ASSETS");
    if (frames <= 0 || !assets || !*assets) {
        std::fprintf(stderr, "usage: tavrin-null [FRAMES] [ASSET-FOLDER] (or set TAVRIN_ASSETS)\n");
        return 2;
    }
    NullLoop loop(frames);
    platform::Services services;
    services.assetRoot = assets;                            // the pictures, sounds and fonts
    services.installLogSinks = &platform::logToStderr;      // where the logs go
    services.store = std::make_unique<eng::MemoryStore>();  // the saved game: kept in memory
    services.seed = 1;                                      // the random numbers' seed
    services.quit = [&loop] { loop.quit = true; };          // the player chose to quit
    services.openUrl = &openNowhere;                        // a link a grown-up let through
    // Left empty: installHost (no host activity: the game asks its own questions), analytics
    // (dropped), textShaper (names drawn with the game's fonts only).
    return platform::runGame(services, loop);
}
