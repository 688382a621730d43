// SPDX-License-Identifier: MIT
// The host activity and the plug-in kit in a browser: no ads, the exit question and the review
// prompt as the game's own dialogs (drawn over the running game), analytics into the debug
// log, links in a new tab behind the grown-ups' gate.
#include <emscripten/emscripten.h>

#include <memory>
#include <string>

#include "app/CommanBridge.h"
#include "app/GameDialog.h"
#include "app/GrownUpGate.h"
#include "app/Language.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/native.h"
#include "engine/plugin.h"
#include "web_platform.h"

// clang-format off
EM_JS(void, tavrin_console, (int level, const char* line), {
    var s = UTF8ToString(line);
    if (level === 0) console.debug(s);
    else if (level === 1) console.info(s);
    else console.warn(s);
});
// clang-format on

// clang-format off
EM_JS(int, tavrin_open_url, (const char* url), {
    try {
        window.open(UTF8ToString(url), "_blank", "noopener");
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

// A page over the game with a message (the goodbye page). One at a time.
// clang-format off
EM_JS(void, tavrin_show_box, (const char* id, const char* message), {
    var old = document.getElementById("tavrin-box");
    if (old) old.remove();
    var overlay = document.createElement("div");
    overlay.id = "tavrin-box";
    overlay.className = "tavrin-overlay " + UTF8ToString(id);
    var box = document.createElement("div");
    box.className = "tavrin-box";
    var p = document.createElement("p");
    p.textContent = UTF8ToString(message);
    box.appendChild(p);
    overlay.appendChild(box);
    document.body.appendChild(overlay);
});
// clang-format on

// clang-format off
EM_JS(void, tavrin_close_audio, (), {
    var A = Module.tavrinAudio;
    if (A && !A.closed) {
        A.closed = true;
        A.ctx.close().catch(function() {});
    }
});
// clang-format on

namespace web {

namespace {

class WebReview : public eng::plugin::ReviewPrompt {
public:
    // Return is "Rate it"; Escape (Back) counts as "Later".
    void showPrompt(bool /*force*/) override {
        eng::log("review prompt shown");
        if (listener_) listener_->onPromptDisplayed();
        // TRANSLATORS: the browser game's review question (two lines of 560 pixels at 34) and answers.
        tavrin::showGameDialog(tr("Do you like Tavrin?\nTell us in a review!"),
                               {tr("Rate it"), tr("Later"), tr("No, thanks")}, 0, 1, &answered);
    }

    static void answered(int choice) {
        eng::plugin::ReviewListener* l = eng::plugin::review().listener();
        eng::log("review answer: %s", choice == 0 ? "rate" : choice == 1 ? "later" : "decline");
        if (!l) return;
        if (choice == 0)
            l->onRate();
        else if (choice == 1)
            l->onRemindLater();
        else
            l->onDeclineToRate();
    }
};

class WebAnalytics : public eng::plugin::Analytics {
public:
    void init() override { eng::log("analytics: init"); }
    void startSession() override { eng::log("analytics: session start"); }
    void stopSession() override { eng::log("analytics: session stop"); }
    void enableAdvertisingIdCollection(bool on) override {
        eng::log("analytics: advertising id collection %s (nothing is collected here)", on ? "on" : "off");
    }
    void logScreenView(const std::string& name) override {
        eng::log("analytics: screen view %s", name.c_str());
    }
    void dispatch() override { eng::log("analytics: dispatch (kept on this machine)"); }
};

bool gQuit = false;

}  // namespace

// Only web links open, and only once a grown-up has passed the gate; anything else
// (javascript:, data:, file:) is refused.
bool openUrl(const std::string& url) {
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        eng::log("not opening \"%s\": not a web link", url.c_str());
        return false;
    }
    tavrin::showGrownUpGate(
        [url] { tavrin_open_url(url.c_str()); },
        [url] { eng::log("the grown-ups' gate was not passed; %s not opened", url.c_str()); });
    return true;
}

}  // namespace web

namespace web {

void installLogSinks() {
    eng::setDebugLogSink([](const std::string& line) { tavrin_console(0, line.c_str()); });
    eng::setPlatformLogSink([](eng::LogPriority p, const std::string& tag, const std::string& line) {
        tavrin_console(p >= eng::LogPriority::Warn ? 2 : 1, (tag + ": " + line).c_str());
    });
}

void installHost() {
    eng::native::registerStaticMethod(AppActivityClassName, "showApplovinFullAd", "()Z", [] {
        return int64_t(0);  // no ads on the web
    });
    eng::native::registerStaticMethod(AppActivityClassName, "showExitPop", "()V", [] {
        // TRANSLATORS: the browser game's question on Back, and its two answers.
        tavrin::showGameDialog(tr("Do you want to quit?"), {trc("dialog", "Yes"), trc("dialog", "No")}, 0, 1,
                               [](int answer) {
                                   if (answer == 0) quitGame();
                               });
        return int64_t(0);
    });
}

std::unique_ptr<eng::plugin::ReviewPrompt> makeReview() { return std::make_unique<WebReview>(); }

std::unique_ptr<eng::plugin::Analytics> makeAnalytics() { return std::make_unique<WebAnalytics>(); }

void stopGame() {
    if (gQuit) return;
    gQuit = true;
    markStopped();
    emscripten_cancel_main_loop();
    eng::AudioEngine::instance().stopBackgroundMusic();
    tavrin_close_audio();
}

void quitGame() {
    if (gQuit) return;
    stopGame();
    tavrin_show_box("goodbye", "Goodbye! Come back soon.");
}

}  // namespace web
