// SPDX-License-Identifier: MIT
// The desktop platform: the game in an SDL window, in real time, with sound and input.
//
// One frame: wait for the frame's time (taking events meanwhile, never spinning), tick the
// director with the real time since the last frame (a QA script's run ticks one script frame
// per frame, as headless), draw, present. While the app is in the background (window
// minimised, hidden or without focus) the loop sleeps until an event.
//
// The 3:4 game fills the largest 3:4 rectangle of the window, centred, with black bars
// around it; touches start only on the game. F11 switches full screen on and off.
#include "platform/sdl/desktop.h"

#include <SDL.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "desktop_fonts.h"
#include "desktop_services.h"
#include "engine/application.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/textbox.h"
#include "engine/texture.h"
#include "engine/view.h"
#include "gl_probe.h"
#include "letterbox.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/options.h"
#include "platform/posix/assets_dir.h"
#include "platform/posix/file_store.h"
#include "platform/posix/system_language.h"
#include "sdl_audio.h"
#include "sdl_input.h"
#include "sdl_renderer.h"

namespace desktop {

void setWindowIcon(SDL_Window* window);  // window_icon.cpp

namespace {

constexpr double kLongestFrame = 0.1;           // a longer stall counts as this much game time
constexpr double kShortestInterval = 1.0 / 60;  // 60 frames per second at most
constexpr double kScriptFrame = 1.0 / 60;       // a script's frame of time
constexpr int kMinWindowW = 300, kMinWindowH = 400;
// Pictures kept uploaded beyond what the screen holds. A GL driver that draws in software
// keeps its copy of every texture in this process, so only about a screen and the one
// fading out stay; a screen visited again decodes its pictures again.
constexpr size_t kWindowTextureBudget = size_t(16) << 20;

/// Large blocks (decoded pictures, the GL driver's texture copies) always get their own
/// mapping, so memory freed when a screen's pictures go is given back at once instead of
/// staying in the heap (glibc would otherwise raise the threshold as such blocks are freed).
void returnFreedPictures() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

double now() { return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency()); }

bool isSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

bool noDisplay(const std::string& why) {
    std::fprintf(stderr,
                 "tavrin: no display to open a window on (%s); play in the browser with ./run --web, or "
                 "without a window with tavrin --headless\n",
                 why.c_str());
    return false;
}

/// The largest 3:4 window that fits the usable screen area with room for its frame.
void fitScreen(int& w, int& h) {
    SDL_Rect usable{0, 0, 768, 1024};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        SDL_GetDisplayBounds(0, &usable);
    const int maxW = usable.w * 95 / 100, maxH = usable.h * 9 / 10;
    h = std::min(maxH, maxW * 4 / 3);
    h = std::max(h - h % 4, 4);
    w = h * 3 / 4;
}

class Desktop {
public:
    /// `interactive`: the player's input, the lifecycle and the dialogs count; a script run
    /// takes only window events (its input and lifecycle come from the script).
    Desktop(const Options& options, bool interactive)
        : options_(options), interactive_(interactive), input_(eng::Director::instance()) {}

    ~Desktop() {
        eng::textinput::setHandler(nullptr);
        renderer_.reset();
        if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    /// The video system; without a display, says so in one line. SDL would fall back to
    /// drawing into no window at all, so that counts as no display unless SDL_VIDEODRIVER
    /// asked for it.
    bool openVideo() {
        returnFreedPictures();
        SDL_SetHint(SDL_HINT_APP_NAME, "Tavrin");
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");  // the input method shows what is being composed
        const bool chosen = isSet("SDL_VIDEODRIVER");
        if (!chosen) {
            if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY"))
                return noDisplay("neither DISPLAY nor WAYLAND_DISPLAY is set");
            if (!isSet("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        }
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return noDisplay(SDL_GetError());
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        if (!chosen && (driver == "offscreen" || driver == "dummy")) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return noDisplay("only SDL's " + driver + " video driver works here");
        }
        return true;
    }

    /// The window with the render-surface attributes the game asked for, and its renderer.
    bool openWindow() {
        const eng::GLContextAttrs a = eng::View::getGLContextAttrs();
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.red);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.green);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blue);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alpha);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depth);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencil);

        int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
        int w = options_.windowWidth, h = options_.windowHeight;
        if (!options_.windowSet) fitScreen(w, h);
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        SDL_Rect screen;
        if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (options_.fullscreen && SDL_GetDisplayBounds(0, &screen) == 0) {
            // As large as the screen, so it covers it even where no window manager obeys the
            // full-screen request.
            x = screen.x;
            y = screen.y;
            w = screen.w;
            h = screen.h;
        }
        window_ = SDL_CreateWindow("Tavrin", x, y, w, h, flags);
        if (!window_) {
            std::fprintf(stderr, "tavrin: cannot open a window: %s\n", SDL_GetError());
            return false;
        }
        SDL_SetWindowMinimumSize(window_, kMinWindowW, kMinWindowH);
        setWindowIcon(window_);
        if (!createRenderer()) {
            std::fprintf(stderr, "tavrin: cannot draw in the window: %s\n", SDL_GetError());
            return false;
        }
        renderer_ = std::make_unique<SdlRenderer>(sdlRenderer_);
        eng::TextureCache::instance().setBudget(kWindowTextureBudget);

        // SDL starts with text input on; it is on only while a text box is being edited.
        SDL_StopTextInput();
        eng::textinput::setHandler(&setTextInputActive);
        return true;
    }

    /// OpenGL on a GPU; SDL's software renderer where GL would draw on the CPU anyway (or
    /// with --renderer software). SDL_RENDER_DRIVER, when set, chooses as it always did.
    bool createRenderer() {
        const bool automatic = options_.renderer.empty() && !isSet("SDL_RENDER_DRIVER");
        std::string why = options_.renderer == "software" ? "--renderer software" : "";
        if (automatic) why = softwareGLReason(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "");
        if (why.empty()) {
            sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
            SDL_RendererInfo gl{};
            if (automatic && sdlRenderer_ && SDL_GetRendererInfo(sdlRenderer_, &gl) == 0 &&
                std::string(gl.name).rfind("opengl", 0) == 0) {
                const std::string soft = softwareGLRenderer();
                if (!soft.empty()) {
                    why = "the GL renderer is " + soft;
                    SDL_DestroyRenderer(sdlRenderer_);
                    sdlRenderer_ = nullptr;
                }
            }
        }
        if (!why.empty()) {
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        }
        if (!sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!sdlRenderer_) return false;
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(sdlRenderer_, &info) == 0)
            eng::log("desktop: drawing with SDL's %s renderer%s", info.name,
                     why.empty() ? "" : (" (" + why + ")").c_str());
        return true;
    }

    /// Sound through the default device; without one the game runs silently and says so.
    std::unique_ptr<eng::AudioBackend> openAudio() const {
        std::string why;
        std::unique_ptr<MixerAudio> audio = MixerAudio::open(why, !options_.verbose);
        if (!audio)
            std::fprintf(stderr, "tavrin: no audio device (%s): playing without sound\n", why.c_str());
        return audio;
    }

    /// The view's frame is the game's rectangle of the window (in the units of mouse events);
    /// the renderer draws into the same rectangle of its output (in pixels, which differ on a
    /// high-density screen). The window is titled with the view's name.
    /// A landscape window shows the shop turned upright, in a 4:3 rectangle.
    void syncView() {
        if (!window_) return;
        int w = 0, h = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(window_, &w, &h);
        turned_ = platform::presentTurned({float(w), float(h)});
        const SDL_Rect area = letterbox(w, h, turned_);
        input_.setGameArea(area);
        if (renderer_ && SDL_GetRendererOutputSize(sdlRenderer_, &pw, &ph) == 0)
            renderer_->setGameArea(letterbox(pw, ph, turned_));
        eng::View* view = eng::Director::instance().getView();
        if (!view) return;
        view->setTurned(turned_);
        view->setFrameSize({float(area.w), float(area.h)});
        SDL_SetWindowTitle(window_, view->getViewName().c_str());
    }

    eng::Size windowSize() const {
        int w = 0, h = 0;
        if (window_) SDL_GetWindowSize(window_, &w, &h);
        return {float(w), float(h)};
    }

    /// The game's part of the window, in window units.
    eng::Size gameSize() const {
        const eng::Size w = windowSize();
        const SDL_Rect area = letterbox(int(w.width), int(w.height), turned_);
        return {float(area.w), float(area.h)};
    }

    DesktopHost& host() { return host_; }
    void setReview(DesktopReview* review) { review_ = review; }

    /// Plays until the window is closed or the player quits through the exit dialog.
    void play() {
        syncView();
        restartClock();
        while (!quit_) frameSlot();
    }

    /// Plays `frames` script frames, each a frame slot of real time that ticks exactly one
    /// script frame of game time, as the headless runner does: what a script sees does not
    /// depend on the machine's timing. A slow machine takes longer. False when the window was
    /// closed.
    bool advance(int64_t frames) {
        if (!started_) {
            syncView();
            restartClock();
        }
        started_ = true;
        for (int64_t i = 0; i < frames && !quit_; ++i) frameSlot();
        return !quit_;
    }

    /// Draws the current frame, saves it as PNG, and shows it.
    bool screenshot(const std::string& path) {
        eng::Director::instance().drawFrame(*renderer_);
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        bool ok = renderer_->readPixels(w, h, rgba);
        SDL_RenderPresent(sdlRenderer_);
        if (!ok) return false;
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the window is opaque
        return eng::writePNG(path, w, h, rgba.data());
    }

private:
    void frameSlot() {
        eng::Director& d = eng::Director::instance();
        if (interactive_ && !d.isAnimating())
            waitForEvent();
        else
            waitUntil(next_);
        SDL_Event e;
        while (!quit_ && SDL_PollEvent(&e)) handle(e);
        input_.flush();
        if (quit_) return;

        const double t = now();
        if (d.isAnimating()) {
            const double dt = interactive_ ? std::clamp(t - last_, 0.0, kLongestFrame) : kScriptFrame;
            last_ = t;
            d.tick(dt);
            if (platform::presentTurned(windowSize()) != turned_) syncView();
            draw();
        } else {
            last_ = t;  // time while the game stands still is not game time
            if (redraw_) draw();
        }
        next_ += interval();
        if (next_ < t) next_ = t + interval();  // late: do not try to catch up
        if (!interactive_) return;
        applyLifecycle();
        showDialogs();
    }

    double interval() const {
        if (!interactive_) return kScriptFrame;
        return std::max(eng::Director::instance().getAnimationInterval(), kShortestInterval);
    }

    /// The next frame is one interval away and its time counts from now.
    void restartClock() {
        last_ = now();
        next_ = last_ + interval();
    }

    void draw() {
        eng::Director::instance().drawFrame(*renderer_);
        SDL_RenderPresent(sdlRenderer_);
        redraw_ = false;
    }

    /// Takes events until `deadline` (starting the frame up to a millisecond early).
    void waitUntil(double deadline) {
        for (;;) {
            const double left = deadline - now();
            if (left < 0.001 || quit_) return;
            SDL_Event e;
            if (SDL_WaitEventTimeout(&e, int(left * 1000))) handle(e);
        }
    }

    void waitForEvent() {
        SDL_Event e;
        if (SDL_WaitEvent(&e)) handle(e);
    }

    void handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT:
                quit_ = true;
                return;
            case SDL_WINDOWEVENT:
                windowEvent(e.window);
                return;
            case SDL_APP_WILLENTERBACKGROUND:
                goBackground();
                return;
            case SDL_APP_DIDENTERFOREGROUND:
                wantBackground_ = false;
                return;
            default:
                break;
        }
        if (!interactive_) return;  // a script plays alone
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11) {
            if (!e.key.repeat) toggleFullscreen();
            return;
        }
        const eng::Size size = windowSize();
        input_.handle(e, int(size.width), int(size.height));
    }

    void windowEvent(const SDL_WindowEvent& w) {
        switch (w.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                syncView();
                redraw_ = true;
                return;
            case SDL_WINDOWEVENT_EXPOSED:
                redraw_ = true;
                return;
            case SDL_WINDOWEVENT_CLOSE:
                quit_ = true;
                return;
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
            case SDL_WINDOWEVENT_FOCUS_LOST:
                goBackground();
                return;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                wantBackground_ = false;
                return;
            default:
                return;
        }
    }

    /// Full screen on or off. The window is also moved over the whole screen and back, so it
    /// covers the screen even where no window manager obeys the full-screen request.
    void toggleFullscreen() {
        const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
        if (!full) {
            SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
            SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
            SDL_Rect screen;
            if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &screen) == 0) {
                SDL_SetWindowPosition(window_, screen.x, screen.y);
                SDL_SetWindowSize(window_, screen.w, screen.h);
            }
        }
        if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            eng::log("desktop: cannot switch full screen: %s", SDL_GetError());
        if (full && windowed_.w > 0) {
            SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
            SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        }
        syncView();
        redraw_ = true;
    }

    void goBackground() {
        if (!interactive_) return;
        wantBackground_ = true;
        input_.cancelAll();  // delivered by this slot's frame, before the game stops
    }

    /// Background and foreground, after the frame, once per change.
    void applyLifecycle() {
        if (wantBackground_ == inBackground_) return;
        inBackground_ = wantBackground_;
        eng::Application* app = eng::Application::getInstance();
        if (!app) return;
        if (inBackground_) {
            app->applicationDidEnterBackground();
        } else {
            app->applicationWillEnterForeground();
            restartClock();  // the time away is not game time
        }
    }

    /// Dialogs wait for a fade to end, so the screen that asked is the one behind them. They
    /// are the game's own layers: the loop runs on under them.
    void showDialogs() {
        if (host_.quitChosen()) quit_ = true;
        if (eng::Director::instance().isInTransition()) return;
        host_.showPendingExit();
        if (review_) review_->showPending();
    }

    const Options& options_;
    const bool interactive_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    InputTranslator input_;
    DesktopHost host_;
    DesktopReview* review_ = nullptr;
    SDL_Rect windowed_{0, 0, 0, 0};  // the window before full screen
    double last_ = 0, next_ = 0;
    bool started_ = false;
    bool turned_ = false;  // the view is turned (the shop in a landscape window)
    bool quit_ = false, redraw_ = false;
    bool wantBackground_ = false, inBackground_ = false;
};

/// A QA script in the window: the headless runner's commands and frames, paced in real time,
/// and the desktop's pictures.
class WindowScript : public ScriptPlatform {
public:
    explicit WindowScript(Desktop& desktop) : desktop_(desktop) {}
    bool open() override {
        if (!desktop_.openVideo() || !desktop_.openWindow()) return false;
        desktop_.syncView();
        return true;
    }
    eng::Size frameSize() const override { return desktop_.gameSize(); }
    std::unique_ptr<eng::AudioBackend> openAudio() override { return desktop_.openAudio(); }
    bool advance(int64_t frames) override { return desktop_.advance(frames); }
    bool screenshot(const std::string& path) override { return desktop_.screenshot(path); }
    std::unique_ptr<eng::text::Shaper> textShaper() override { return makeShaper(); }

private:
    Desktop& desktop_;
};

/// The player's game in the window.
class WindowLoop : public platform::Loop {
public:
    explicit WindowLoop(Desktop& desktop) : desktop_(desktop) {}
    bool open() override { return desktop_.openWindow(); }
    eng::Size frameSize() const override { return desktop_.gameSize(); }
    std::unique_ptr<eng::AudioBackend> openAudio() override { return desktop_.openAudio(); }
    int run() override {
        desktop_.syncView();
        desktop_.play();
        return 0;
    }
    void close() override { desktop_.setReview(nullptr); }

private:
    Desktop& desktop_;
};

int playScript(const Options& options) {
    Desktop desktop(options, false);
    WindowScript platform(desktop);
    return runHeadless(options, nullptr, &platform);
}

int play(const Options& options) {
    if (!posix::locateAssets(options.exePath)) {
        std::fprintf(stderr, "tavrin: cannot find the asset folder (set TAVRIN_ASSETS to it)\n");
        return 2;
    }
    Desktop desktop(options, true);
    if (!desktop.openVideo()) return 1;

    platform::Services services;
    if (options.verbose) services.installLogSinks = &platform::logToStderr;
    const std::string dataDir = options.dataDir.empty() ? userDataDir() : options.dataDir;
    if (dataDir.empty()) {
        std::fprintf(stderr, "tavrin: no home folder: the game is not saved this time\n");
        services.store = std::make_unique<eng::MemoryStore>();
    } else {
        // Saves are written behind the frame; SDL's own signal handlers (quit) run after a
        // signal has written them out.
        auto store = std::make_unique<posix::FileStore>(dataDir);
        store->writeBehind();
        store->catchSignals();
        services.store = std::move(store);
    }
    services.seed = options.seed ? *options.seed : std::random_device{}();
    {
        posix::LanguageChoice choice = posix::languageChoice(options.lang, true);
        services.languages = std::move(choice.tags);
        services.languageForced = choice.forced;
    }
    services.installHost = [&desktop] { desktop.host().install(); };
    services.uninstallHost = [&desktop] { desktop.host().uninstall(); };
    auto review = std::make_unique<DesktopReview>();
    desktop.setReview(review.get());
    services.review = std::move(review);
    services.analytics = std::make_unique<DesktopAnalytics>();
    services.openUrl = &openUrl;
    services.textShaper = makeShaper();  // names in any script, with the machine's fonts

    WindowLoop loop(desktop);
    return platform::runGame(services, loop);
}

}  // namespace

}  // namespace desktop

int runDesktop(const Options& options) {
    return options.script.empty() ? desktop::play(options) : desktop::playScript(options);
}
