// SPDX-License-Identifier: MIT
#include "host.h"

#include <cstdio>

#include "app/GameApp.h"
#include "app/Language.h"
#include "app/ScreenFrame.h"
#include "engine/application.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/native.h"
#include "engine/random.h"
#include "engine/ref.h"
#include "engine/texture.h"
#include "engine/view.h"

namespace platform {

namespace {

const char* priorityLetter(eng::LogPriority p) {
    switch (p) {
        case eng::LogPriority::Verbose:
            return "V";
        case eng::LogPriority::Debug:
            return "D";
        case eng::LogPriority::Info:
            return "I";
        case eng::LogPriority::Warn:
            return "W";
        case eng::LogPriority::Error:
            return "E";
    }
    return "?";
}

// The launch as a host runs it, up to the window: the start entry, then the render-surface
// attributes. Null (with a line on stderr) if the game made no application object.
eng::Application* startGame() {
    tavrin_start(eng::native::currentEnv());
    eng::Application* app = eng::Application::getInstance();
    if (!app) {
        std::fprintf(stderr, "tavrin: the game made no application object\n");
        return nullptr;
    }
    app->initGLContextAttrs();
    return app;
}

// The launch from the window on, then the loop.
int launchAndRun(Loop& loop) {
    eng::Application* app = startGame();
    if (!app) {
        loop.gameMissing();
        return 1;
    }
    if (!loop.open()) return 1;
    eng::Director& director = eng::Director::instance();
    director.setView(std::make_unique<eng::View>("Tavrin", loop.frameSize()));
    eng::AudioEngine::instance().setBackend(loop.openAudio());
    loop.startInput();
    app->applicationDidFinishLaunching();
    return loop.run();
}

}  // namespace

int runGame(Services& services, Loop& loop) {
    // First: from here on host calls from other threads are handed over to this one.
    eng::Director::instance().bindMainThread();
    if (services.installLogSinks) services.installLogSinks();
    eng::assets::setReader(std::move(services.assets));
    eng::Store::setInstance(std::move(services.store));
    lang::request(services.languages, services.languageForced);
    if (services.seed) eng::seedRandom(*services.seed);
    if (services.installHost) services.installHost();
    eng::plugin::install(std::move(services.review));
    eng::plugin::install(std::move(services.analytics));
    eng::plugin::setUrlOpener(services.openUrl);
    eng::text::setShaper(std::move(services.textShaper));

    const int code = launchAndRun(loop);
    if (loop.keepsRunning()) return code;

    // Shutdown: every scene, then the pictures they used, then the services.
    eng::Director::instance().reset();
    eng::TextureCache::instance().clear();
    eng::AutoreleasePool::instance().drain();
    loop.close();
    eng::plugin::setUrlOpener(nullptr);
    eng::text::setShaper(nullptr);
    eng::plugin::install(std::unique_ptr<eng::plugin::Analytics>());
    eng::plugin::install(std::unique_ptr<eng::plugin::ReviewPrompt>());
    if (services.uninstallHost) services.uninstallHost();
    eng::AudioEngine::instance().setBackend(nullptr);
    eng::Store::setInstance(nullptr);
    return code;
}

bool presentTurned(eng::Size size) { return size.width > size.height && shownScreenDrawnSideways(); }

void logToStderr() {
    eng::setDebugLogSink([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    eng::setPlatformLogSink([](eng::LogPriority p, const std::string& tag, const std::string& line) {
        std::fprintf(stderr, "%s/%s: %s\n", priorityLetter(p), tag.c_str(), line.c_str());
    });
}

}  // namespace platform
