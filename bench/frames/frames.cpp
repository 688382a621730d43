// SPDX-License-Identifier: MIT
// The game's busiest frames (main menu, shop, cash machine with 20 notes out), each drawn by the
// engine's software renderer and by the desktop's SDL renderer on an OpenGL SDL renderer and on
// SDL's software renderer, beside a raw-SDL floor: the same textured quads copied straight from
// SDL textures, with no scene walk. Also the quads drawn and the texture bytes a frame touches.
//
// tavrin_frames PLAYTHROUGH.qa [REPEATS]
// The script is played on the simulated clock; a comment line "# frame: NAME" measures there.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../play_script.h"
#include "app/GameApp.h"
#include "engine/application.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/renderer.h"
#include "engine/store.h"
#include "engine/texture.h"
#include "engine/view.h"
#include "platform/sdl/sdl_renderer.h"

namespace {

// The view, the software frame, the window and the surface share this size, and the flips of y
// below count on kH being the full height.
constexpr int kW = 768, kH = 1024;

// --- what a frame draws --------------------------------------------------------------------

struct Quad {
    eng::Texture* tex;  // null: plain colour
    eng::BlendMode mode;
    eng::Vertex v[4];  // bottom-left, bottom-right, top-left, top-right
};

/// Records the quads of a frame (every 6 vertices of a triangle list are one quad).
class Recorder : public eng::Renderer {
public:
    // The vertices are copies but the texture pointers are borrowed, so the textures must outlive
    // the list.
    std::vector<Quad> quads;
    void beginFrame(eng::Size, eng::Color4B) override { quads.clear(); }
    void drawTriangles(eng::Texture* tex, const eng::Vertex* v, int count, eng::BlendMode mode) override {
        // Vertices 3 and 4 repeat the diagonal, so 0, 1, 2 and 5 are the four corners. A rest of
        // fewer than six vertices is left out.
        for (int i = 0; i + 6 <= count; i += 6)
            quads.push_back({tex, mode, {v[i], v[i + 1], v[i + 2], v[i + 5]}});
    }
    void endFrame() override {}
};

// True only when all four corners lie on or beyond one same edge: x from -50 to 0 is outside, x
// from -50 to 1 is not. A slanted quad that passes by a corner of the view may still count as
// visible.
bool outsideView(const Quad& q) {
    const auto all = [&](auto f) { return f(q.v[0].pos) && f(q.v[1].pos) && f(q.v[2].pos) && f(q.v[3].pos); };
    return all([](eng::Vec2 p) { return p.x <= 0; }) || all([](eng::Vec2 p) { return p.x >= kW; }) ||
           all([](eng::Vec2 p) { return p.y <= 0; }) || all([](eng::Vec2 p) { return p.y >= kH; });
}

// Labels of this engine may draw from a shared atlas page.
template <class T>
T* sourceOf(T* tex) {
    // Asks at compile time whether the texture type has pages, so this builds with either kind of
    // engine. It has to stay a template: outside one, a missing page() would be an error instead
    // of a false.
    if constexpr (requires { tex->page(); }) {
        if (tex->page()) return tex->page();
    }
    return tex;
}
template <class T>
SDL_Rect rectOf(T* tex) {
    // The rectangle is in pixels of the page that sourceOf() returns.
    if constexpr (requires { tex->pageX(); })
        return {tex->pageX(), tex->pageY(), tex->width(), tex->height()};
    return {0, 0, tex->width(), tex->height()};
}

// --- the raw-SDL floor ---------------------------------------------------------------------

/// The visible quads of a frame as plain SDL calls on textures uploaded beforehand.
class Floor {
public:
    // Uploads and the choice between copy and geometry happen here, so that draw() is left with
    // little besides SDL calls when it is timed.
    Floor(SDL_Renderer* sdl, const std::vector<Quad>& quads) : sdl_(sdl) {
        for (const Quad& q : quads) {
            if (outsideView(q)) continue;
            Item it{q, nullptr, {}, false, 0, SDL_FLIP_NONE, {}};
            if (q.tex) {
                eng::Texture* src = sourceOf(q.tex);
                it.sdlTex = upload(src);
                it.src = rectOf(q.tex);
            }
            // Plain colours have no texture to copy and always go the geometry way, as do the
            // quads asCopy() refuses.
            it.copy = q.tex && asCopy(q, it);
            if (!it.copy) {
                for (int k : {0, 1, 2, 2, 1, 3}) {
                    const eng::Vertex& v = q.v[k];
                    float u = v.u, w = v.v;
                    if (q.tex) {
                        eng::Texture* src = sourceOf(q.tex);
                        // Turns a coordinate within the piece into one within the page: for a
                        // piece 64 wide at x 128 of a 512 wide page, u = 0.5 becomes (128 + 32) /
                        // 512 = 0.3125.
                        u = (float(it.src.x) + u * float(it.src.w)) / float(src->width());
                        w = (float(it.src.y) + w * float(it.src.h)) / float(src->height());
                    }
                    // The engine's y runs up and SDL's runs down, so y = 1000 becomes 24.
                    it.geometry.push_back({{v.pos.x, float(kH) - v.pos.y},
                                           {v.color.r, v.color.g, v.color.b, v.color.a},
                                           {u, w}});
                }
            }
            items_.push_back(std::move(it));
        }
    }
    // The textures belong to the renderer, so a Floor must be gone before its renderer is
    // destroyed.
    ~Floor() {
        for (auto& [tex, sdlTex] : uploaded_) SDL_DestroyTexture(sdlTex);
    }
    size_t size() const { return items_.size(); }

    void draw() {
        SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
        SDL_RenderClear(sdl_);
        for (const Item& it : items_) {
            const SDL_BlendMode blend =
                it.quad.mode == eng::BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
            if (it.sdlTex) {
                SDL_SetTextureBlendMode(it.sdlTex, blend);
                // asCopy() takes white quads only, so a copy's one tint is the alpha its corners
                // share. Geometry carries colour and alpha in its vertices.
                SDL_SetTextureAlphaMod(it.sdlTex, it.copy ? it.quad.v[0].color.a : 255);
            } else {
                SDL_SetRenderDrawBlendMode(sdl_, blend);
            }
            if (it.copy)
                SDL_RenderCopyExF(sdl_, it.sdlTex, &it.src, &it.dst, it.angle, nullptr, it.flip);
            else
                SDL_RenderGeometry(sdl_, it.sdlTex, it.geometry.data(), int(it.geometry.size()), nullptr, 0);
        }
    }

private:
    struct Item {
        Quad quad;
        SDL_Texture* sdlTex;
        SDL_Rect src;
        // Says which fields draw() uses: src, dst, angle and flip for a copy, geometry otherwise.
        bool copy;
        // Degrees clockwise, as SDL turns.
        double angle;
        SDL_RendererFlip flip;
        // The rectangle before turning, with y running down.
        SDL_FRect dst;
        std::vector<SDL_Vertex> geometry;
    };

    // One SDL texture per engine texture, so all pieces of an atlas page share a single upload.
    SDL_Texture* upload(eng::Texture* tex) {
        auto found = uploaded_.find(tex);
        if (found != uploaded_.end()) return found->second;
        auto&& px = tex->pixels();
        SDL_Texture* t = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                           tex->width(), tex->height());
        // SDL reads width x height x 4 bytes from the pointer, so a buffer of another size is not
        // handed over.
        if (t && px.size() == size_t(tex->width()) * size_t(tex->height()) * 4) {
            SDL_UpdateTexture(t, nullptr, px.data(), tex->width() * 4);
            SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        }
        uploaded_[tex] = t;
        return t;
    }

    // White, whole texture, sides along the axes: one copy, turned by a multiple of 90 degrees.
    static bool asCopy(const Quad& q, Item& it) {
        const eng::Color4B c = q.v[0].color;
        if (c.r != 255 || c.g != 255 || c.b != 255) return false;
        SDL_FPoint at[4];
        bool seen[4] = {};
        for (const eng::Vertex& v : q.v) {
            // A coordinate strictly between 0 and 1 would mean part of the texture, which this
            // path does not handle.
            if (!(v.color == c) || (v.u != 0 && v.u != 1) || (v.v != 0 && v.v != 1)) return false;
            // Sorts the corners by their place in the texture, not in the quad: (0,0) is 0, (1,0)
            // is 1, (0,1) is 2, (1,1) is 3. A place met twice means the quad does not show the
            // whole texture.
            const int k = int(v.u) + 2 * int(v.v);
            if (seen[k]) return false;
            seen[k] = true;
            at[k] = {v.pos.x, float(kH) - v.pos.y};
        }
        // The texture's u and v sides as they lie on the screen, y down.
        const float ux = at[1].x - at[0].x, uy = at[1].y - at[0].y, vx = at[2].x - at[0].x,
                    vy = at[2].y - at[0].y;
        const float w = std::hypot(ux, uy), h = std::hypot(vx, vy);
        if (w < 1e-3f || h < 1e-3f) return false;
        bool flip;
        if (std::fabs(uy) < 1e-3f && std::fabs(vx) < 1e-3f) {
            // Upright has u to the right and v down, hence no flip. With u to the left and v still
            // down the picture is mirrored: a half turn plus a vertical flip gives just that.
            it.angle = ux > 0 ? 0 : 180;
            flip = (ux > 0) != (vy > 0);
        } else if (std::fabs(ux) < 1e-3f && std::fabs(vy) < 1e-3f) {
            // A clockwise quarter turn sends u down and v to the left; if v goes right instead,
            // the picture is mirrored as well.
            it.angle = uy > 0 ? 90 : 270;
            flip = (uy > 0) != (vx < 0);
        } else {
            return false;
        }
        it.flip = flip ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE;
        // SDL turns dst about its middle, so dst keeps the unturned size around the quad's centre:
        // a 100 x 40 picture turned by 90 degrees covers 40 x 100 on screen, yet dst stays 100 x
        // 40.
        const float cx = at[0].x + (ux + vx) / 2, cy = at[0].y + (uy + vy) / 2;
        it.dst = {cx - w / 2, cy - h / 2, w, h};
        return true;
    }

    SDL_Renderer* sdl_;
    std::map<eng::Texture*, SDL_Texture*> uploaded_;
    std::vector<Item> items_;
};

// --- timing --------------------------------------------------------------------------------

struct Timing {
    double min = 0, median = 0;  // ms
};

// Needs at least one repeat, since front() of an empty list is undefined; main() sees to that.
// With an even count the median is the upper middle value: index 15 of 30.
Timing timeIt(int repeats, const std::function<void()>& once) {
    for (int i = 0; i < 3; ++i) once();  // uploads and caches
    std::vector<double> ms;
    for (int i = 0; i < repeats; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        once();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms[ms.size() / 2]};
}

// As timeIt(), but a and b take turns within each round and are timed apart.
std::pair<Timing, Timing> timePair(int repeats, const std::function<void()>& a,
                                   const std::function<void()>& b) {
    for (int i = 0; i < 3; ++i) a(), b();  // uploads and caches
    std::vector<double> ms[2];
    for (int i = 0; i < repeats; ++i) {
        int k = 0;
        for (const auto* fn : {&a, &b}) {
            const auto t0 = std::chrono::steady_clock::now();
            (*fn)();
            ms[k++].push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    for (auto& m : ms) std::sort(m.begin(), m.end());
    return {{ms[0].front(), ms[0][ms[0].size() / 2]}, {ms[1].front(), ms[1][ms[1].size() / 2]}};
}

/// Waits for the GPU: one pixel read back.
void finish(SDL_Renderer* sdl) {
    // Reading back makes SDL carry out the queued drawing first; without it the clock could stop
    // while work is still pending.
    uint8_t px[4];
    SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(sdl, &one, SDL_PIXELFORMAT_RGBA32, px, 4);
}

struct Target {
    const char* name;
    SDL_Renderer* sdl;
};

// Nothing ticks in here, so the recording and each timed run draw the same moment of the game.
void measure(const std::string& name, int repeats, const std::vector<Target>& targets) {
    eng::Director& d = eng::Director::instance();
    Recorder rec;
    d.drawFrame(rec);
    size_t visible = 0;
    std::set<eng::Texture*> touched;
    double bytes = 0;
    for (const Quad& q : rec.quads) {
        if (!outsideView(q)) ++visible;
        if (!q.tex) continue;
        eng::Texture* src = sourceOf(q.tex);
        // Pieces of one page count once, by the page's full size at 4 bytes a pixel: a 512 x 512
        // page adds 1 MiB. Quads outside the view count here too.
        if (touched.insert(src).second) {
            bytes += double(src->width()) * double(src->height()) * 4;
            if (std::getenv("TAVRIN_FRAMES_LIST"))
                std::printf("  %4d x %4d%s\n", src->width(), src->height(),
                            src != q.tex ? " (atlas page)" : "");
        }
    }
    std::printf("%-12s quads %zu (%zu in view), textures %zu, %.1f MiB touched\n", name.c_str(),
                rec.quads.size(), visible, touched.size(), bytes / (1 << 20));

    eng::SoftwareRenderer soft(kW, kH);
    const Timing t = timeIt(repeats, [&] { d.drawFrame(soft); });
    std::printf("%-12s   engine software renderer   %8.2f ms (min %.2f)\n", name.c_str(), t.median, t.min);

    for (const Target& target : targets) {
        // One engine frame, then one floor frame, and so on: a busy machine slows both alike.
        desktop::SdlRenderer r(target.sdl);
        // Built before the timing starts, so its uploads stay out of the figures.
        Floor f(target.sdl, rec.quads);
        const auto [engine, floor] = timePair(
            repeats,
            [&] {
                // finish() is inside both timed functions, so the engine and the floor bear the
                // same cost of waiting.
                d.drawFrame(r);
                finish(target.sdl);
            },
            [&] {
                f.draw();
                finish(target.sdl);
            });
        std::printf(
            "%-12s   SDL renderer on %-10s %8.3f ms (min %.3f), raw-SDL floor %8.3f ms (min %.3f): %.2fx\n",
            name.c_str(), target.name, engine.median, engine.min, floor.median, floor.min,
            engine.median / floor.median);
    }
    std::fflush(stdout);
}

// --- the script ----------------------------------------------------------------------------

void frame() { eng::Director::instance().tick(1.0 / 60); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PLAYTHROUGH.qa [REPEATS]\n", argv[0]);
        return 2;
    }
    // atoi() gives 0 for text that is no number, which is raised to 1.
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;
    if (!eng::assets::locateDefault(argv[0])) {
        std::fprintf(stderr, "tavrin_frames: no asset folder (set TAVRIN_ASSETS)\n");
        return 2;
    }
    // Store, audio and view are set before tavrin_start(), so the game finds them in place when it
    // launches.
    eng::Store::setInstance(std::make_unique<eng::MemoryStore>());
    eng::AudioEngine::instance().setBackend(nullptr);
    eng::Director& d = eng::Director::instance();
    d.setView(std::make_unique<eng::View>("bench", eng::Size{kW, kH}));

    // The GL renderer on a hidden window (Xvfb or SDL_VIDEODRIVER=offscreen), SDL's software one
    // on a surface.
    std::vector<Target> targets;
    SDL_Window* window = nullptr;
    if (SDL_Init(SDL_INIT_VIDEO) == 0) {
        window = SDL_CreateWindow("bench", 0, 0, kW, kH, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
        SDL_Renderer* gl = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
        SDL_RendererInfo info{};
        // A renderer that calls itself "software" is refused here, so its times are not shown as
        // GPU figures.
        if (gl && SDL_GetRendererInfo(gl, &info) == 0 && std::string(info.name) != "software")
            targets.push_back({info.name, gl});
        else
            std::fprintf(stderr, "tavrin_frames: no GPU renderer (%s)\n", SDL_GetError());
    } else {
        // The run goes on without video, as the surface renderer below needs no window.
        std::fprintf(stderr, "tavrin_frames: no video (%s): GPU figures left out\n", SDL_GetError());
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* soft = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (soft) targets.push_back({"software", soft});

    tavrin_start(nullptr);
    eng::Application* app = eng::Application::getInstance();
    if (!app) return 1;
    app->initGLContextAttrs();
    app->applicationDidFinishLaunching();
    bench::playScript(argv[1], frame, [&](const std::string& line) {
        // The prefix is nine characters long, so "# frame: shop" measures under the name "shop".
        if (line.rfind("# frame: ", 0) == 0) measure(line.substr(9), repeats, targets);
        return true;
    });

    d.reset();
    eng::TextureCache::instance().clear();
    // Renderers go before the surface and the window they draw on.
    for (const Target& t : targets) SDL_DestroyRenderer(t.sdl);
    if (surface) SDL_FreeSurface(surface);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
