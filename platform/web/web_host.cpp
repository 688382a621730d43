// SPDX-License-Identifier: MIT
// The browser's primitives for the game: the console log, analytics into the debug log, a link
// in a new tab, the goodbye page when the player quits. The questions are the game's own.
#include <emscripten/emscripten.h>

#include <memory>
#include <string>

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
        if (A.ctx) A.ctx.close().catch(function() {});
    }
});
// clang-format on

namespace web {

namespace {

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

bool openUrl(const std::string& url) { return tavrin_open_url(url.c_str()) == 1; }

}  // namespace web

namespace web {

void installLogSinks() {
    eng::setDebugLogSink([](const std::string& line) { tavrin_console(0, line.c_str()); });
    eng::setPlatformLogSink([](eng::LogPriority p, const std::string& tag, const std::string& line) {
        tavrin_console(p >= eng::LogPriority::Warn ? 2 : 1, (tag + ": " + line).c_str());
    });
}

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
