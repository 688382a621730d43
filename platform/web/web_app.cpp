// SPDX-License-Identifier: MIT
// The game as a web app: screens wait for their asset packs (the page downloads them in the
// background), the browser's Back button is the game's Back key, and another tab can take the
// game over (this one saves and stops first).
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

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

// The files (asset paths) of the pack that has just come, one a line (malloc'd); null when the
// page names none.
// clang-format off
EM_JS(char*, tavrin_arrived_files, (), {
    var list = Module.tavrinArrived;
    if (!list) return 0;
    var v = list.join("\n");
    var n = lengthBytesUTF8(v) + 1;
    var p = _malloc(n);
    if (p) stringToUTF8(v, p, n);
    return p;
});
// clang-format on

// Where the page has put `name` along the search path: the index of the first of the layers
// (one a line) that has it under `root`, their count for the base folder, -1 for none; -2 when
// the page keeps no list of its files or a name is not spelt as its paths are (the file system
// is asked then).
// clang-format off
EM_JS(int, tavrin_page_locate, (const char* root, const char* name, const char* layers), {
    var files = Module.tavrinFiles, r = UTF8ToString(root), n = UTF8ToString(name);
    var ls = UTF8ToString(layers).split("\n").filter(function(l) { return l; });
    var plain = function(p) {
        return p.indexOf(":") < 0 && p.indexOf(String.fromCharCode(92)) < 0 &&
               p.split("/").every(function(s) { return s && s !== "." && s !== ".."; });
    };
    if (!files || r[0] !== "/" || !plain(n) || !ls.every(plain)) return -2;
    for (var k = 0; k < ls.length; ++k)
        if (files.has(r + "/" + ls[k] + "/" + n)) return k;
    return files.has(r + "/" + n) ? ls.length : -1;
});
// clang-format on

// The asset reader's layers ("lang/es", "currency/EUR"), one a line: the page fetches their packs.
// clang-format off
EM_JS(void, tavrin_layers_changed, (const char* layers), {
    if (Module.tavrinLayers) Module.tavrinLayers(UTF8ToString(layers).split("\n").filter(function(l) { return l; }));
});
// clang-format on

// Module.tavrinTakeBack's language (0) or currency (1), malloc'd; null when none.
// clang-format off
EM_JS(char*, tavrin_take_back, (int which), {
    var t = Module.tavrinTakeBack;
    var v = t && (which ? t.currency : t.lang);
    if (typeof v !== "string") return 0;
    var n = lengthBytesUTF8(v) + 1;
    var p = _malloc(n);
    if (p) stringToUTF8(v, p, n);
    return p;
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

// The folder reader, telling the page of each new search path. What it found stays known when
// a pack comes, but for the names of that pack's files (Module.tavrinArrived: only those can
// be found where they were not, or be found in a layer before the one they were found in);
// without that list, or with new layers, every name is looked up again.
class PageReader : public eng::assets::Reader {
public:
    std::string locate(const std::string& name) override {
        auto it = found_.find(name);
        if (it != found_.end()) return it->second;
        return found_.emplace(name, lookUp(name)).first->second;
    }
    void setLayers(std::vector<std::string> layers) override {
        std::string lines;
        for (const std::string& l : layers) lines += l + "\n";
        // The game's choice always has a currency folder: an empty path is the reader's start.
        const bool chosen = !layers.empty();
        layerLines_ = lines;
        found_.clear();
        inner_->setLayers(std::move(layers));
        if (chosen) tavrin_layers_changed(lines.c_str());
    }
    const std::vector<std::string>& layers() const override { return inner_->layers(); }
    void refresh() override {
        inner_->refresh();
        char* list = tavrin_arrived_files();
        if (!list) {
            found_.clear();
            return;
        }
        const std::string paths = list;
        std::free(list);
        for (size_t start = 0; start < paths.size();) {
            size_t end = paths.find('\n', start);
            if (end == std::string::npos) end = paths.size();
            std::string path = paths.substr(start, end - start);
            start = end + 1;
            // A layer's file (lang/es/NAME, currency/EUR/NAME) is one of NAME.
            if (path.rfind("lang/", 0) == 0 || path.rfind("currency/", 0) == 0) {
                const size_t folder = path.find('/', path.find('/') + 1);
                path = folder == std::string::npos ? std::string() : path.substr(folder + 1);
            }
            found_.erase(path);
        }
    }

private:
    /// The folder reader's search (the layers in order, then the base folder) in the page's list
    /// of files, without a stat of each place; the folder reader's own where there is no list.
    std::string lookUp(const std::string& name) {
        const std::string& root = eng::assets::root();
        const int at = tavrin_page_locate(root.c_str(), name.c_str(), layerLines_.c_str());
        if (at == -2) return inner_->locate(name);
        if (at < 0) return {};
        const std::vector<std::string>& layers = inner_->layers();
        return size_t(at) < layers.size() ? root + "/" + layers[size_t(at)] + "/" + name : root + "/" + name;
    }

    std::unique_ptr<eng::assets::Reader> inner_ = eng::assets::folderReader();
    std::unordered_map<std::string, std::string> found_;  // name -> path ("" when missing)
    std::string layerLines_;                              // the layers, one a line
};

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

/// The page cannot fetch the packs of the language and currency chosen (it is offline): the game
/// takes back Module.tavrinTakeBack's, the last ones whose files are all here.
EMSCRIPTEN_KEEPALIVE void tavrin_web_take_back() {
    char* language = tavrin_take_back(0);
    char* currency = tavrin_take_back(1);
    if (!gStopped && language && currency) platform::gameChooseLanguage(language, currency);
    std::free(language);
    std::free(currency);
}

/// Another tab takes the game: save, stop the frames and the sound. The page shows its notice.
EMSCRIPTEN_KEEPALIVE void tavrin_web_hand_over() {
    if (gStopped) return;
    eng::Store::instance().flush();
    web::stopGame();
}

}  // extern "C"

namespace web {

std::unique_ptr<eng::assets::Reader> makeAssetReader() { return std::make_unique<PageReader>(); }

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
