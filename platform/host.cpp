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

// The launch from the window on, then the loop, in steps: step(i) runs the i-th and says
// whether there is a next one (false: done, with the exit code in `code`).
class Launch {
public:
    Launch(Services& services, Loop& loop) : services_(services), loop_(loop) {}
    bool step(int i) {
        switch (i) {
            case 0:
                installServices();
                app_ = startGame();
                if (!app_) {
                    loop_.gameMissing();
                    return stop(1);
                }
                return true;
            case 1:
                if (!loop_.open()) return stop(1);
                eng::Director::instance().setView(std::make_unique<eng::View>("Tavrin", loop_.frameSize()));
                return true;
            case 2:
                eng::AudioEngine::instance().setBackend(loop_.openAudio());
                return true;
            case 3:
                loop_.startInput();
                return true;
            default:
                if (launching_) {
                    launching_ = app_->launchStep(i - 4);
                    return true;
                }
                return stop(loop_.run());
        }
    }
    int code = 0;

private:
    bool stop(int c) {
        code = c;
        return false;
    }
    void installServices() {
        // The engine host calls may already have made is the game's (Engine::current()).
        // First: from here on host calls from other threads are handed over to this one.
        eng::Director::instance().bindMainThread();
        if (services_.installLogSinks) services_.installLogSinks();
        if (!services_.assetRoot.empty()) eng::assets::setRoot(services_.assetRoot);
        eng::assets::setReader(std::move(services_.assets));
        eng::Store::setInstance(std::move(services_.store));
        lang::request(services_.languages, services_.languageForced);
        if (services_.seed) eng::seedRandom(*services_.seed);
        if (services_.installHost) {
            services_.installHost();
            eng::plugin::install(std::move(services_.review));
            eng::plugin::setUrlOpener(services_.openUrl);
        } else {
            tavrin::policy::install({services_.quit, services_.openUrl});
        }
        eng::plugin::install(std::move(services_.analytics));
        eng::text::setShaper(std::move(services_.textShaper));
    }

    Services& services_;
    Loop& loop_;
    eng::Application* app_ = nullptr;
    bool launching_ = true;  // the game's own launch steps (from step 4) are not all done
};

}  // namespace

int runGame(Services& services, Loop& loop) {
    const bool hostActivity = bool(services.installHost);
    Launch launch(services, loop);
    for (int i = 0; launch.step(i); ++i) {
    }
    const int code = launch.code;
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

void runGameInSteps(Services& services, Loop& loop, std::function<void(std::function<void()>)> later) {
    auto launch = std::make_shared<Launch>(services, loop);
    auto next = std::make_shared<std::function<void(int)>>();
    *next = [launch, later, weak = std::weak_ptr<std::function<void(int)>>(next)](int i) {
        if (!launch->step(i)) return;
        if (auto self = weak.lock()) later([self, i] { (*self)(i + 1); });
    };
    (*next)(0);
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
