// SPDX-License-Identifier: MIT
// The game in a web browser: the launch, the frame loop on requestAnimationFrame, the canvas
// and its WebGL context, and the page's visibility as the app's background and foreground.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "class_name.h"
#include "engine/application.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/native.h"
#include "engine/view.h"
#include "gl_renderer.h"
#include "platform/host.h"
#include "web_audio.h"
#include "web_platform.h"
#include "web_store.h"

// Value of the page address's query parameter `name` (malloc'd), or null.
// clang-format off
EM_JS(char*, tavrin_query_param, (const char* name), {
    var v = new URLSearchParams(window.location.search).get(UTF8ToString(name));
    if (v === null) return 0;
    var n = lengthBytesUTF8(v) + 1;
    var p = _malloc(n);
    if (p) stringToUTF8(v, p, n);
    return p;
});
// clang-format on

// The browser's languages (navigator.languages), one a line (malloc'd).
// clang-format off
EM_JS(char*, tavrin_browser_languages, (), {
    var list = (navigator.languages && navigator.languages.length) ? navigator.languages : [navigator.language || ""];
    var v = list.join("\n");
    var n = lengthBytesUTF8(v) + 1;
    var p = _malloc(n);
    if (p) stringToUTF8(v, p, n);
    return p;
});
// clang-format on

// clang-format off
EM_JS(double, tavrin_random_seed, (), {
    var a = new Uint32Array(2);
    if (window.crypto && window.crypto.getRandomValues) window.crypto.getRandomValues(a);
    else { a[0] = Math.random() * 4294967296; a[1] = Math.random() * 4294967296; }
    return a[0] * 2097152 + (a[1] >>> 11);
});
// clang-format on

// clang-format off
// The page's viewport (CSS pixels), and the body class that gives the canvas the 4:3 shape of
// the design area shown turned (index.html).
EM_JS(double, tavrin_viewport_width, (), { return window.innerWidth; });
EM_JS(double, tavrin_viewport_height, (), { return window.innerHeight; });
EM_JS(void, tavrin_set_turned, (int turned), { document.body.classList.toggle("turned", !!turned); });
// clang-format on

// clang-format off
EM_JS(void, tavrin_page_ready, (const char* title), {
    document.title = UTF8ToString(title);
    Module.currentScreen = function() { return UTF8ToString(_tavrin_web_current_screen()); };
    Module.frames = function() { return _tavrin_web_frames(); };
    Module.gameTime = function() { return _tavrin_web_game_time(); };
    Module.glTextures = function() { return _tavrin_web_gl_textures(); };
    Module.texts = function() {
        var t = UTF8ToString(_tavrin_web_texts());
        return t ? t.split("\n") : [];
    };
    Module.overlayTexts = function() {
        var t = UTF8ToString(_tavrin_web_overlay_texts());
        return t ? t.split("\n") : [];
    };
    requestAnimationFrame(function() {
        setTimeout(function() {
            document.body.classList.add("tavrin-running");
            void document.body.offsetWidth;
            Module.tavrinReady = true;
            if (Module.tavrinLaunched) Module.tavrinLaunched();
        }, 0);
    });
});
// clang-format on

// clang-format off
EM_JS(int, tavrin_uploading_ahead, (), { return Module.tavrinUploadAhead && Module.tavrinUploadAhead.busy() ? 1 : 0; });
// clang-format on

// clang-format off
EM_JS(void, tavrin_page_error, (const char* message), {
    document.body.classList.add("tavrin-failed");
    var s = document.getElementById("status");
    if (s) s.textContent = UTF8ToString(message);
});
// clang-format on

// 1 when WebGL here is drawn by the CPU (no GPU, or a blocked one): a software renderer. The
// page finds out before the game starts (index.html: tavrinSoftwareGL).
// clang-format off
EM_JS(int, tavrin_software_gl, (), { return Module.tavrinSoftwareGL === 1 ? 1 : 0; });
// clang-format on

namespace {

constexpr const char* kStoreKey = "tavrin.store";
constexpr const char* kAssets = "/assets";
constexpr double kMaxFrameTime = 0.1;  // a longer gap (a hidden tab, a dialog) counts as this
constexpr int kMaxCanvasSide = 4096;

std::unique_ptr<web::GLRenderer> gRenderer;
double gLastFrameMs = 0;
bool gHidden = false;
int gBufferW = 0, gBufferH = 0;

// A software renderer draws one pixel per CSS pixel and without multisampling: every pixel
// costs CPU time there, and a phone screen at its full pixel ratio has 3 to 9 times as many.
bool gSoftwareGL = false;

// The canvas drawing buffer follows the size the page gives it, at the device's pixel ratio
// (1 on a software renderer);
// the view's frame (touch pixels) is that buffer.
void syncCanvasSize() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(web::kCanvas, &cssW, &cssH);
    double ratio = gSoftwareGL ? 1 : emscripten_get_device_pixel_ratio();
    if (!(ratio > 0)) ratio = 1;
    double w = std::max(1.0, cssW * ratio), h = std::max(1.0, cssH * ratio);
    double fit = std::min(1.0, kMaxCanvasSide / std::max(w, h));
    int bw = std::max(1, int(std::lround(w * fit))), bh = std::max(1, int(std::lround(h * fit)));
    if (bw == gBufferW && bh == gBufferH) return;
    gBufferW = bw;
    gBufferH = bh;
    emscripten_set_canvas_element_size(web::kCanvas, bw, bh);
    if (eng::View* view = eng::Director::instance().getView()) view->setFrameSize({float(bw), float(bh)});
    if (gRenderer) gRenderer->setViewport(bw, bh);
}

// A landscape viewport shows the shop turned upright: the canvas takes the 4:3 shape and the
// view turns (touches through the same turn).
bool gTurned = false;
void syncTurn() {
    const bool turned =
        platform::presentTurned({float(tavrin_viewport_width()), float(tavrin_viewport_height())});
    if (turned == gTurned) return;
    gTurned = turned;
    tavrin_set_turned(turned ? 1 : 0);
    if (eng::View* view = eng::Director::instance().getView()) view->setTurned(turned);
}

void frame() {
    syncTurn();
    syncCanvasSize();
    eng::Director& d = eng::Director::instance();
    double now = emscripten_get_now();
    if (!d.isAnimating()) {
        gLastFrameMs = now;  // no time passes while the game is stopped
        return;
    }
    double elapsed = (now - gLastFrameMs) / 1000.0;
    // Screens faster than the frame interval (120 Hz and up) skip frames instead of running
    // the game faster than it is paced.
    if (elapsed < d.getAnimationInterval() * 0.75) return;
    gLastFrameMs = now;
    d.tick(std::clamp(elapsed, 0.0, kMaxFrameTime));
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    bool hidden = e->hidden != 0;
    if (hidden == gHidden) return EM_FALSE;
    gHidden = hidden;
    eng::Application* app = eng::Application::getInstance();
    if (!app) return EM_FALSE;
    if (hidden) {
        app->applicationDidEnterBackground();
    } else {
        gLastFrameMs = emscripten_get_now();
        app->applicationWillEnterForeground();
    }
    return EM_FALSE;
}

bool parseSeed(const char* s, uint64_t& out) {
    if (!s || !*s || std::string(s).find_first_not_of("0123456789") != std::string::npos) return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(s, &end, 10);
    if (errno == ERANGE || *end) return false;
    out = v;
    return true;
}

// The page address's seed=N, else a random one.
uint64_t seedFromPage() {
    char* param = tavrin_query_param("seed");
    uint64_t seed = 0;
    if (!param || !parseSeed(param, seed)) {
        if (param) std::fprintf(stderr, "tavrin: ignoring seed=%s (not a whole number)\n", param);
        seed = uint64_t(tavrin_random_seed());
    }
    std::free(param);
    return seed;
}

// The page address's lang=TAG (forced, as --lang), else the browser's languages.
void languagesFromPage(platform::Services& services) {
    if (char* param = tavrin_query_param("lang")) {
        services.languages = {param};
        services.languageForced = true;
        std::free(param);
        return;
    }
    if (char* list = tavrin_browser_languages()) {
        std::string s = list;
        std::free(list);
        for (size_t start = 0; start < s.size();) {
            size_t end = s.find('\n', start);
            if (end == std::string::npos) end = s.size();
            if (end > start) services.languages.push_back(s.substr(start, end - start));
            start = end + 1;
        }
    }
}

EMSCRIPTEN_WEBGL_CONTEXT_HANDLE makeContext() {
    eng::GLContextAttrs want = eng::View::getGLContextAttrs();
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.alpha = want.alpha > 0;
    attrs.depth = want.depth > 0;
    attrs.stencil = want.stencil > 0;
    gSoftwareGL = tavrin_software_gl() == 1;
    attrs.antialias = gSoftwareGL ? EM_FALSE : EM_TRUE;
    attrs.premultipliedAlpha = EM_TRUE;  // the renderer writes premultiplied colour
    attrs.majorVersion = 1;
    attrs.minorVersion = 0;
    attrs.enableExtensionsByDefault = EM_FALSE;  // the renderer uses none; enabling all is slow
    return emscripten_webgl_create_context(web::kCanvas, &attrs);
}

// Labels a player can see, in drawing order: the label and every ancestor visible with no
// zero scale, the label's own opacity above 0, and some text to show.
void collectTexts(eng::Node* node, std::string& out) {
    if (!node->isVisible() || node->getScaleX() == 0 || node->getScaleY() == 0) return;
    if (auto* label = dynamic_cast<eng::Label*>(node)) {
        if (label->getOpacity() > 0 && !label->getString().empty()) {
            if (!out.empty()) out += '\n';
            out += label->getString();
        }
    }
    for (eng::Node* child : node->getChildren()) collectTexts(child, out);
}

}  // namespace

extern "C" {

/// Class name of the screen being shown or switched to ("none" before the first).
EMSCRIPTEN_KEEPALIVE const char* tavrin_web_current_screen() {
    static std::string name;
    name = "none";
    eng::Scene* scene = eng::Director::instance().getCurrentScreenScene();
    if (scene && !scene->getChildren().empty()) {
        eng::Node* screen = scene->getChildren().front();
        name = web::className(typeid(*screen).name());
    }
    return name.c_str();
}

/// The texts a player can see on the current screen, one per line.
EMSCRIPTEN_KEEPALIVE const char* tavrin_web_texts() {
    static std::string texts;
    texts.clear();
    if (eng::Scene* scene = eng::Director::instance().getCurrentScreenScene()) collectTexts(scene, texts);
    return texts.c_str();
}

/// The texts of the dialog (or gate) over the game, one per line; empty when none is up.
EMSCRIPTEN_KEEPALIVE const char* tavrin_web_overlay_texts() {
    static std::string texts;
    texts.clear();
    if (eng::Node* overlay = eng::Director::instance().getTopOverlay()) collectTexts(overlay, texts);
    return texts.c_str();
}

/// Frames ticked so far.
EMSCRIPTEN_KEEPALIVE double tavrin_web_frames() { return double(eng::Director::instance().getTotalFrames()); }

/// Game time so far, seconds.
EMSCRIPTEN_KEEPALIVE double tavrin_web_game_time() { return eng::Director::instance().getTotalTime(); }

/// GL textures alive (uploaded and not yet freed with their engine texture).
EMSCRIPTEN_KEEPALIVE int tavrin_web_gl_textures() { return gRenderer ? gRenderer->liveTextures() : 0; }

}  // extern "C"

namespace {

// The browser's side: the canvas and its WebGL context, Web Audio, the page's input, and
// requestAnimationFrame as the clock.
class PageLoop : public platform::Loop {
public:
    bool open() override {
        EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = makeContext();
        if (ctx <= 0 || emscripten_webgl_make_context_current(ctx) != EMSCRIPTEN_RESULT_SUCCESS) {
            tavrin_page_error("This browser cannot show the game (WebGL is off or missing).");
            return false;
        }
        gRenderer = std::make_unique<web::GLRenderer>();
        if (!gRenderer->ok()) {
            tavrin_page_error("This browser cannot show the game (its WebGL shaders failed).");
            return false;
        }
        eng::Director::instance().setRenderer(gRenderer.get());
        return true;
    }
    eng::Size frameSize() const override { return {768, 1024}; }  // the canvas size follows at once
    std::unique_ptr<eng::AudioBackend> openAudio() override {
        if (!web::WebAudioBackend::available()) {
            std::fprintf(stderr, "tavrin: this browser has no Web Audio; playing without sound\n");
            return nullptr;
        }
        web::WebAudioBackend::preloadFolder(kAssets);
        web::WebAudioBackend::preloadFolder(std::string(kAssets) + "/voice");
        return std::make_unique<web::WebAudioBackend>();
    }
    void startInput() override {
        syncCanvasSize();
        web::installInput();
        web::installWebApp();
        emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
    }
    int run() override {
        tavrin_page_ready(eng::Director::instance().getView()->getViewName().c_str());
        EmscriptenVisibilityChangeEvent visibility;
        if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS)
            onVisibility(0, &visibility, nullptr);
        gLastFrameMs = emscripten_get_now();
        emscripten_set_main_loop(frame, 0, EM_FALSE);
        return 0;
    }
    bool keepsRunning() const override { return true; }
    void gameMissing() override { tavrin_page_error("The game did not start."); }
};

// The launch's next step, in a task of its own (the page draws and takes input between them),
// after the pictures already decoded have gone to the GPU (gl_renderer.cpp: tavrin_gl_ahead), so
// that the splash's first frame need not upload them; a few hundred turns at most.
int gAheadWaits = 0;
void nextStep(void* arg) {
    if (tavrin_uploading_ahead() && ++gAheadWaits < 300) {
        emscripten_async_call(nextStep, arg, 0);
        return;
    }
    std::unique_ptr<std::function<void()>> step(static_cast<std::function<void()>*>(arg));
    (*step)();
}
void later(std::function<void()> step) {
    emscripten_async_call(nextStep, new std::function<void()>(std::move(step)), 0);
}

}  // namespace

int main() {
    static platform::Services services;  // the launch's steps outlive main
    services.assetRoot = kAssets;
    services.assets = web::makeAssetReader();
    services.installLogSinks = &web::installLogSinks;
    services.store = std::make_unique<web::LocalStorageStore>(kStoreKey);
    services.seed = seedFromPage();
    services.quit = &web::quitGame;
    languagesFromPage(services);
    services.analytics = web::makeAnalytics();
    services.openUrl = &web::openUrl;
    services.textShaper = web::makeTextShaper();
    static PageLoop loop;  // the frames outlive main
    platform::runGameInSteps(services, loop, later);
    return 0;
}
