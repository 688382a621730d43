// SPDX-License-Identifier: MIT
// The host activity and the plug-in kit in a browser: no ads, the exit question as a
// confirm(), a small in-page review prompt, analytics into the debug log, links in a new tab.
#include <emscripten/emscripten.h>

#include <memory>
#include <string>

#include "app/CommanBridge.h"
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
EM_JS(int, tavrin_confirm, (const char* question), {
    try {
        return window.confirm(UTF8ToString(question)) ? 1 : 0;
    } catch (e) {
        return 0;
    }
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

// A box over the game with a message and buttons ("|" between labels); a button closes the
// box and, when `answer` is set, hands its index to tavrin_web_box_answer. One box at a time.
// clang-format off
EM_JS(void, tavrin_show_box, (const char* id, const char* message, const char* buttons, int answer), {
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
    var labels = UTF8ToString(buttons);
    (labels ? labels.split("|") : []).forEach(function(label, i) {
        var b = document.createElement("button");
        b.textContent = label;
        b.dataset.choice = String(i);
        b.addEventListener("click", function() {
            overlay.remove();
            if (answer) _tavrin_web_box_answer(i);
        });
        box.appendChild(b);
    });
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
    void showPrompt(bool /*force*/) override {
        eng::log("review prompt shown");
        if (listener_) listener_->onPromptDisplayed();
        tavrin_show_box("review", "Do you like Tavrin? Tell us in a review!", "Rate it|Later|No, thanks", 1);
    }

    // The answer is game work: it runs on the main thread at the start of the next frame.
    static void answered(int choice) {
        eng::Director::instance().performInMainThread([choice] {
            eng::plugin::ReviewListener* l = eng::plugin::review().listener();
            eng::log("review answer: %s", choice == 0 ? "rate" : choice == 1 ? "later" : "decline");
            if (!l) return;
            if (choice == 0)
                l->onRate();
            else if (choice == 1)
                l->onRemindLater();
            else
                l->onDeclineToRate();
        });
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

// Only web links open; anything else (javascript:, data:, file:) is refused.
bool openUrl(const std::string& url) {
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        eng::log("not opening \"%s\": not a web link", url.c_str());
        return false;
    }
    return tavrin_open_url(url.c_str()) == 1;
}

bool gQuit = false;

}  // namespace

}  // namespace web

extern "C" EMSCRIPTEN_KEEPALIVE void tavrin_web_box_answer(int choice) { web::WebReview::answered(choice); }

namespace web {

void installHost() {
    eng::setDebugLogSink([](const std::string& line) { tavrin_console(0, line.c_str()); });
    eng::setPlatformLogSink([](eng::LogPriority p, const std::string& tag, const std::string& line) {
        tavrin_console(p >= eng::LogPriority::Warn ? 2 : 1, (tag + ": " + line).c_str());
    });

    eng::native::registerStaticMethod(AppActivityClassName, "showApplovinFullAd", "()Z", [] {
        return int64_t(0);  // no ads on the web
    });
    eng::native::registerStaticMethod(AppActivityClassName, "showExitPop", "()V", [] {
        if (tavrin_confirm("Do you want to quit?")) quitGame();
        return int64_t(0);
    });

    eng::plugin::install(std::make_unique<WebReview>());
    eng::plugin::install(std::make_unique<WebAnalytics>());
    eng::plugin::setUrlOpener(&openUrl);
}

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
    tavrin_show_box("goodbye", "Goodbye! Come back soon.", "", 0);
}

}  // namespace web
