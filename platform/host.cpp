// SPDX-License-Identifier: MIT
// The one file under platform/ that knows the game: it starts it and installs its questions.
#include "host.h"

#include <cstdio>

#include "app/CommanBridge.h"
#include "app/GameApp.h"
#include "app/GrownUpsCorner.h"
#include "app/HostPolicy.h"
#include "app/Language.h"
#include "app/ScreenFrame.h"
#include "engine/application.h"
#include "engine/assets.h"
#include "engine/director.h"
#include "engine/engine.h"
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
    // The engine host calls may already have made is the game's (Engine::current()). First:
    // from here on host calls from other threads are handed over to this one.
    eng::Director::instance().bindMainThread();
    if (services.installLogSinks) services.installLogSinks();
    if (!services.assetRoot.empty()) eng::assets::setRoot(services.assetRoot);
    eng::assets::setReader(std::move(services.assets));
    eng::Store::setInstance(std::move(services.store));
    lang::request(services.languages, services.languageForced);
    if (services.seed) eng::seedRandom(*services.seed);
    const bool hostActivity = bool(services.installHost);
    if (hostActivity) {
        services.installHost();
        eng::plugin::install(std::move(services.review));
        eng::plugin::setUrlOpener(services.openUrl);
    } else {
        tavrin::policy::install({services.quit, services.openUrl});
    }
    eng::plugin::install(std::move(services.analytics));
    eng::text::setShaper(std::move(services.textShaper));

    const int code = launchAndRun(loop);
    if (loop.keepsRunning()) return code;

    // Shutdown: every scene and the pictures they used while the window is there, then the
    // host's side, then the engine with everything it holds.
    eng::Director::instance().reset();
    eng::TextureCache::instance().clear();
    eng::AutoreleasePool::instance().drain();
    loop.close();
    if (hostActivity) {
        if (services.uninstallHost) services.uninstallHost();
    } else {
        tavrin::policy::uninstall();
    }
    eng::Engine::shutDown();
    return code;
}

const char* hostActivityClass() { return AppActivityClassName; }

HostEntry hostEntry(std::string_view name) {
    if (name == "saveShareCallback") return &Java_org_tavrin_game_AppActivity_saveShareCallback;
    if (name == "resetviewscale") return &Java_org_tavrin_game_AppActivity_resetviewscale;
    if (name == "resetviewscale1") return &Java_org_tavrin_game_AppActivity_resetviewscale1;
    return nullptr;
}

bool presentTurned(eng::Size size) { return size.width > size.height && shownScreenDrawnSideways(); }

std::vector<std::string> gameLanguageTags() {
    std::vector<std::string> tags;
    for (const lang::Language& l : lang::all()) tags.push_back(l.tag);
    return tags;
}

bool gameSpeaks(const std::string& tag) { return lang::match(tag) >= 0; }

void gameFilesArrived() { lang::filesArrived(); }

void gameChooseLanguage(const std::string& tag, const std::string& code) {
    const int index = lang::match(tag);
    if (index < 0 || (index == lang::currentIndex() && code == lang::currency())) return;
    tavrin::chooseLanguage(index, code);
}

void logToStderr() {
    eng::setDebugLogSink([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    eng::setPlatformLogSink([](eng::LogPriority p, const std::string& tag, const std::string& line) {
        std::fprintf(stderr, "%s/%s: %s\n", priorityLetter(p), tag.c_str(), line.c_str());
    });
}

}  // namespace platform
