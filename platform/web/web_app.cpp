// SPDX-License-Identifier: MIT
// The game as a web app: screens wait for their asset packs (the page downloads them in the
// background), the browser's Back button is the game's Back key, and another tab can take the
// game over (this one saves and stops first).
#include <emscripten/emscripten.h>

#include <string>

#include "class_name.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/store.h"
#include "platform/host.h"
#include "web_platform.h"

// 1 when the page has the files of the screen (class name); otherwise the page shows its
// loading picture until it has them. Pages without packs have every file.
// clang-format off
EM_JS(int, tavrin_screen_files_ready, (const char* screen), {
    return !Module.tavrinScreenReady || Module.tavrinScreenReady(UTF8ToString(screen)) ? 1 : 0;
});
// clang-format on

// The page's Back button: a history entry of our own (added during a tap or key, so browsers
// keep it) is taken back by the button, and that is the game's Back key; the entry is put back
// at once, so Backs in a row stay in the game (each one its Back key, the main menu's asking
// to quit). After the player quit or another tab took over, Back leaves the page as usual.
// clang-format off
EM_JS(void, tavrin_history_setup, (), {
    if (!window.history || !history.pushState) return;
    var mark = function() {
        if (Module.tavrinStopped) return;
        if (!(history.state && history.state.tavrin)) history.pushState({tavrin: true}, "");
    };
    ["pointerdown", "touchstart", "keydown"].forEach(function(t) { window.addEventListener(t, mark, true); });
    window.addEventListener("popstate", function() {
        if (Module.tavrinStopped || (history.state && history.state.tavrin)) return;
        mark();
        _tavrin_web_history_back();
    });
});
// clang-format on

// clang-format off
EM_JS(void, tavrin_mark_stopped, (), {
    Module.tavrinStopped = true;
});
// clang-format on

namespace {

bool gStopped = false;

}  // namespace

extern "C" {

/// The browser's Back button: the Back key pressed and released.
EMSCRIPTEN_KEEPALIVE void tavrin_web_history_back() {
    if (gStopped) return;
    eng::Director& d = eng::Director::instance();
    d.queueKey(eng::KEY_BACK, true);
    d.queueKey(eng::KEY_BACK, false);
}

/// The page has put a pack's files into the file system: lookups made before see them now, and
/// the language's pictures and voice (in a later pack) are taken up.
EMSCRIPTEN_KEEPALIVE void tavrin_web_files_changed() { platform::gameFilesArrived(); }

/// Another tab takes the game: save, stop the frames and the sound. The page shows its notice.
EMSCRIPTEN_KEEPALIVE void tavrin_web_hand_over() {
    if (gStopped) return;
    eng::Store::instance().flush();
    web::stopGame();
}

}  // extern "C"

namespace web {

void installWebApp() {
    eng::assets::setScreenReadyCheck(
        [](const char* type) { return tavrin_screen_files_ready(className(type).c_str()) == 1; });
    tavrin_history_setup();
}

void markStopped() {
    gStopped = true;
    tavrin_mark_stopped();
}

}  // namespace web
