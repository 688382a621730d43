// SPDX-License-Identifier: MIT
// The SDL renderer against the engine's software renderer, on SDL's software renderer (no
// display needed), and the lifetime of the SDL textures it makes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/ref.h"
#include "engine/renderer.h"
#include "engine/texture.h"
#include "platform/sdl/sdl_renderer.h"

namespace {

using eng::BlendMode;
using eng::Color4B;

// 96 x 64 pixels for the 768 x 1024 design area: 8 design units per pixel across, 16 down.
constexpr int kW = 96, kH = 64;
constexpr eng::Size kDesign{768, 1024};

/// An SDL software renderer drawing into an RGBA surface.
class SdlTarget {
public:
    SdlTarget() {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
        sdl_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    }
    ~SdlTarget() {
        if (sdl_) SDL_DestroyRenderer(sdl_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    SDL_Renderer* sdl() const { return sdl_; }
    Color4B pixel(int x, int y) const {
        SDL_RenderFlush(sdl_);
        const auto* row = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch;
        const uint8_t* p = row + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
};

Color4B pixel(const eng::SoftwareRenderer& r, int x, int y) {
    const uint8_t* p = &r.pixels()[(size_t(y) * kW + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

std::string str(Color4B c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

bool near(Color4B a, Color4B b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

/// A quad over the design rectangle, the whole texture on it.
void rect(eng::Renderer& r, eng::Texture* tex, float x0, float y0, float x1, float y1, Color4B c,
          BlendMode mode = BlendMode::Alpha) {
    const eng::Vertex q[4] = {
        {{x0, y0}, 0, 1, c}, {{x1, y0}, 1, 1, c}, {{x0, y1}, 0, 0, c}, {{x1, y1}, 1, 0, c}};
    r.drawQuad(tex, q, mode);
}

/// A texture held by the test (not by the frame's pool).
eng::Texture* texture(int w, int h, const std::vector<Color4B>& texels) {
    std::vector<uint8_t> px;
    for (Color4B c : texels) px.insert(px.end(), {c.r, c.g, c.b, c.a});
    eng::Texture* t = eng::Texture::createWithPixels(w, h, std::move(px));
    t->retain();
    eng::AutoreleasePool::instance().drain();
    return t;
}

constexpr Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255};
constexpr Color4B kGrey{100, 100, 100, 255};

struct Textures {
    eng::Texture* quadrants;  // 2 x 2: red, green on top; blue, white below
    eng::Texture* white;      // 1 x 1
};

struct Scene {
    const char* name;
    void (*draw)(eng::Renderer& r, const Textures& t);
    std::vector<std::pair<int, int>> probes;  // pixels away from every edge
};

// At 16 x 32 design units per texel the quadrants map one texel to 2 x 2 pixels, so both
// renderers (one filters, SDL's software one does not) sample texel centres.
const Scene kScenes[] = {
    {"plain colour, origin bottom left",
     [](eng::Renderer& r, const Textures&) { rect(r, nullptr, 80, 64, 240, 320, kRed); },
     {{12, 50}, {25, 62}, {12, 40}, {50, 50}}},
    {"texture rows top to bottom, columns left to right",
     [](eng::Renderer& r, const Textures& t) { rect(r, t.quadrants, 320, 512, 352, 576, kWhite); },
     {{40, 28}, {41, 29}, {42, 28}, {43, 29}, {40, 30}, {41, 31}, {42, 31}}},
    {"stretched texture",
     [](eng::Renderer& r, const Textures& t) { rect(r, t.quadrants, 0, 0, 768, 1024, kWhite); },
     {{10, 10}, {80, 10}, {10, 50}, {80, 50}}},
    {"vertex colour tints the texture",
     [](eng::Renderer& r, const Textures& t) {
         rect(r, t.quadrants, 0, 0, 768, 1024, {255, 128, 64, 255});
     },
     {{10, 10}, {80, 10}, {10, 50}, {80, 50}}},
    {"straight alpha over what is there",
     [](eng::Renderer& r, const Textures&) {
         rect(r, nullptr, 0, 0, 768, 1024, kGrey);
         rect(r, nullptr, 160, 160, 608, 864, {0, 0, 255, 128});
     },
     {{5, 5}, {48, 32}, {30, 20}}},
    {"faded texture",
     [](eng::Renderer& r, const Textures& t) {
         rect(r, nullptr, 0, 0, 768, 1024, kGrey);
         rect(r, t.quadrants, 0, 0, 768, 1024, {255, 255, 255, 64});
     },
     {{10, 10}, {80, 10}, {10, 50}, {80, 50}}},
    // Textured, as particles are (SDL's software renderer blends plain colour only one way).
    {"additive adds up",
     [](eng::Renderer& r, const Textures& t) {
         rect(r, nullptr, 0, 0, 768, 1024, {40, 40, 40, 255});
         rect(r, t.white, 80, 64, 480, 640, {200, 0, 0, 255}, BlendMode::Additive);
         rect(r, t.white, 320, 320, 720, 960, {100, 100, 0, 128}, BlendMode::Additive);
     },
     {{15, 55}, {50, 30}, {80, 10}, {5, 5}}},
};

}  // namespace

TEST(DesktopRenderer, DrawsWhatTheSoftwareRendererDraws) {
    const Textures textures{texture(2, 2, {kRed, kGreen, kBlue, kWhite}), texture(1, 1, {kWhite})};
    for (const Scene& scene : kScenes) {
        SCOPED_TRACE(scene.name);
        SdlTarget target;
        ASSERT_NE(target.sdl(), nullptr) << SDL_GetError();
        eng::SoftwareRenderer reference(kW, kH);
        {
            desktop::SdlRenderer r(target.sdl());
            for (eng::Renderer* each :
                 {static_cast<eng::Renderer*>(&r), static_cast<eng::Renderer*>(&reference)}) {
                each->beginFrame(kDesign, {0, 0, 0, 255});
                scene.draw(*each, textures);
                each->endFrame();
            }
        }
        for (auto [x, y] : scene.probes) {
            Color4B want = pixel(reference, x, y), got = target.pixel(x, y);
            EXPECT_TRUE(near(got, want, 3))
                << "pixel " << x << "," << y << ": " << str(got) << ", software " << str(want);
        }
    }
    textures.quadrants->release();
    textures.white->release();
}

TEST(DesktopRenderer, ClearsWithTheFrameColour) {
    SdlTarget target;
    desktop::SdlRenderer r(target.sdl());
    r.beginFrame(kDesign, {10, 20, 30, 255});
    r.endFrame();
    EXPECT_TRUE(near(target.pixel(0, 0), {10, 20, 30, 255}, 0));
    EXPECT_TRUE(near(target.pixel(kW - 1, kH - 1), {10, 20, 30, 255}, 0));
}

TEST(DesktopRenderer, ReadsBackItsOutput) {
    SdlTarget target;
    desktop::SdlRenderer r(target.sdl());
    r.beginFrame(kDesign, {0, 0, 0, 255});
    rect(r, nullptr, 0, 512, 768, 1024, kGreen);  // the upper half
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(r.readPixels(w, h, rgba));
    ASSERT_EQ(w, kW);
    ASSERT_EQ(h, kH);
    EXPECT_EQ(rgba[(5 * kW + 5) * 4 + 1], 255);       // top rows green
    EXPECT_EQ(rgba[((kH - 5) * kW + 5) * 4 + 1], 0);  // bottom rows black
}

TEST(DesktopRenderer, UploadsATextureOnceAndFreesItWithTheEngineTexture) {
    SdlTarget target;
    desktop::SdlRenderer r(target.sdl());
    eng::Texture* t = texture(2, 2, {kRed, kGreen, kBlue, kWhite});
    r.beginFrame(kDesign, {0, 0, 0, 255});
    rect(r, t, 0, 0, 100, 100, kWhite);
    rect(r, t, 200, 200, 300, 300, kWhite);
    EXPECT_EQ(r.liveTextures(), 1u);
    EXPECT_NE(t->backendHandle, nullptr);
    t->release();  // the engine frees the picture: its SDL texture goes too
    EXPECT_EQ(r.liveTextures(), 0u);
}

TEST(DesktopRenderer, TexturesOutlivingTheRendererForgetIt) {
    eng::Texture* t = texture(1, 1, {kRed});
    {
        SdlTarget target;
        desktop::SdlRenderer r(target.sdl());
        r.beginFrame(kDesign, {0, 0, 0, 255});
        rect(r, t, 0, 0, 100, 100, kWhite);
        ASSERT_EQ(r.liveTextures(), 1u);
    }
    EXPECT_EQ(t->backendHandle, nullptr);
    EXPECT_EQ(t->releaseBackend, nullptr);
    t->release();  // must not reach the renderer that is gone
}

TEST(DesktopRenderer, ASecondRendererTakesATextureOver) {
    eng::Texture* t = texture(1, 1, {kBlue});
    SdlTarget first, second;
    auto a = std::make_unique<desktop::SdlRenderer>(first.sdl());
    desktop::SdlRenderer b(second.sdl());
    for (desktop::SdlRenderer* r : {a.get(), &b}) {
        r->beginFrame(kDesign, {0, 0, 0, 255});
        rect(*r, t, 0, 0, 768, 1024, kWhite);
    }
    EXPECT_EQ(a->liveTextures(), 0u);
    EXPECT_EQ(b.liveTextures(), 1u);
    EXPECT_TRUE(near(second.pixel(10, 10), kBlue, 0));
    a.reset();
    t->release();
    EXPECT_EQ(b.liveTextures(), 0u);
}

TEST(DesktopRenderer, SkipsTrianglesWithCoordinatesThatAreNotNumbers) {
    SdlTarget target;
    desktop::SdlRenderer r(target.sdl());
    r.beginFrame(kDesign, {0, 0, 0, 255});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const eng::Vertex bad[6] = {{{0, 0}, 0, 0, kRed},     {{nan, 0}, 0, 0, kRed},
                                {{0, 1024}, 0, 0, kRed},  {{0, 0}, 0, 0, kGreen},
                                {{768, 0}, 0, 0, kGreen}, {{768, 1024}, 0, 0, kGreen}};
    r.drawTriangles(nullptr, bad, 6, BlendMode::Alpha);
    EXPECT_TRUE(near(target.pixel(80, 40), kGreen, 0));  // the good triangle still draws
    EXPECT_TRUE(near(target.pixel(2, 2), {0, 0, 0, 255}, 0));
}

TEST(DesktopRenderer, TransparentTexelsTakeTheColourOfVisibleNeighbours) {
    // 5 x 1: opaque red, three transparent texels, half-visible blue. A transparent texel beside
    // a visible one takes its colour, one with no visible neighbour keeps its own; alpha stays.
    const std::vector<uint8_t> in = {
        255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 128,
    };
    const std::vector<uint8_t> out = desktop::bleedTransparentEdges(in, 5, 1);
    ASSERT_EQ(out.size(), in.size());
    const std::vector<uint8_t> want = {
        255, 0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 255, 128,
    };
    EXPECT_EQ(out, want);

    // Two visible neighbours: their mean.
    const std::vector<uint8_t> between = {200, 0, 0, 255, 0, 0, 0, 0, 0, 100, 0, 255};
    const std::vector<uint8_t> mixed = desktop::bleedTransparentEdges(between, 3, 1);
    EXPECT_EQ(mixed[4], 100);
    EXPECT_EQ(mixed[5], 50);
    EXPECT_EQ(mixed[7], 0);
}
