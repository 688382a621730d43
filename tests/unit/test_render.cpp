// SPDX-License-Identifier: MIT
// Software rasteriser, textures, the texture cache, asset paths and sprites.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "engine/renderer.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "engine/view.h"

namespace {

using namespace eng;
namespace fs = std::filesystem;

// Draws small scenes into memory with the software rasteriser and checks the resulting bytes, then
// moves up through image files, asset paths, the texture cache, sprites and the turned view.
// Geometry goes in as design units with y up from the bottom left, while pixels come out in rows
// from the top, so many checks flip y. beginFrame() sets the design size and clears the picture
// before anything is drawn. Textures and nodes are reference counted: a test that holds one
// releases it, and draining the autorelease pool lets go of the rest. The asset root, texture
// cache and log sink are shared, so tests that change them restore them.
constexpr Color4B kWhite{255, 255, 255, 255};
constexpr Color4B kBlack{0, 0, 0, 255};

// Pixels are four bytes in the order r, g, b, a, with rows packed without padding. There is no
// range check, so x and y must lie inside the picture.
Color4B pixel(const SoftwareRenderer& r, int x, int y) {
    const uint8_t* p = &r.pixels()[(size_t(y) * size_t(r.width()) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

std::string str(Color4B c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

/// A quad with full texture coordinates; corners in design units.
void drawRect(Renderer& r, Texture* tex, float x0, float y0, float x1, float y1, Color4B c,
              BlendMode mode = BlendMode::Alpha) {
    // The corners run bottom left, bottom right, top left, top right. The texture's v is 1 at the
    // bottom because its rows start at the top.
    Vertex q[4] = {{{x0, y0}, 0, 1, c}, {{x1, y0}, 1, 1, c}, {{x0, y1}, 0, 0, c}, {{x1, y1}, 1, 0, c}};
    r.drawQuad(tex, q, mode);
}

// Takes w * h texels row by row from the top. The added retain keeps the texture alive when the
// autorelease pool is drained, so the caller owes one release().
Texture* makeTexture(int w, int h, const std::vector<Color4B>& texels) {
    std::vector<uint8_t> px;
    for (Color4B c : texels) px.insert(px.end(), {c.r, c.g, c.b, c.a});
    Texture* t = Texture::createWithPixels(w, h, std::move(px));
    t->retain();
    return t;
}

// Points the asset root at a new empty folder for as long as the object lives, then restores the
// old root and deletes the folder. Declare it before anything that loads a picture by name.
class TempAssets {
public:
    TempAssets() : saved_(assets::root()) {
        // The process id separates test runs going on at once, and the counter separates objects
        // within one process.
        static int counter = 0;
        dir_ = fs::temp_directory_path() /
               ("tavrin_render_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        fs::create_directories(dir_);
        assets::setRoot(dir_.string());
        // The cache finds textures by name, so a picture of the same name from the former root
        // would otherwise be returned.
        TextureCache::instance().clear();
    }
    ~TempAssets() {
        TextureCache::instance().clear();
        assets::setRoot(saved_);
        // With an error code, remove_all() reports a failed deletion without throwing out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const fs::path& dir() const { return dir_; }

private:
    std::string saved_;
    fs::path dir_;
};

// --- coverage ----------------------------------------------------------------------------

struct RectCase {
    float x0, y0, x1, y1;  // design units, design = pixels, origin bottom left
};

class AxisAlignedCoverage : public ::testing::TestWithParam<RectCase> {};

TEST_P(AxisAlignedCoverage, FillsExactlyThePixelsWhoseCentresAreInside) {
    const RectCase c = GetParam();
    SoftwareRenderer r(16, 12);
    r.beginFrame({16, 12}, kBlack);
    drawRect(r, nullptr, c.x0, c.y0, c.x1, c.y1, kWhite);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Pixel space has y down; the rule includes the left and top edges only.
            const float cx = x + 0.5f, cy = y + 0.5f;
            const float top = 12 - c.y1, bottom = 12 - c.y0;
            // Half-open ranges give a pixel centre on a shared edge to just one of two
            // neighbouring rectangles.
            const bool inside = cx >= c.x0 && cx < c.x1 && cy >= top && cy < bottom;
            EXPECT_EQ(pixel(r, x, y).r, inside ? 255 : 0) << "pixel " << x << "," << y;
        }
    }
}

// With x from 2.5 to 7.5, the centre at 2.5 is in and the one at 7.5 is out, so columns 2 to 6 are
// filled. The 3.5 to 4.5 square covers a single pixel. The last case lies between the centres at
// 4.5 and 5.5 and must draw nothing.
INSTANTIATE_TEST_SUITE_P(Rects, AxisAlignedCoverage,
                         ::testing::Values(RectCase{2, 3, 7, 9}, RectCase{2.5f, 3.5f, 7.5f, 9.5f},
                                           RectCase{1.2f, 0.7f, 5.9f, 4.3f}, RectCase{0, 0, 16, 12},
                                           RectCase{3.5f, 3.5f, 4.5f, 4.5f},
                                           RectCase{5.1f, 2.0f, 5.4f, 8.0f}));

TEST(SoftwareRenderer, RotatedQuadCoversItsAreaAndNothingElse) {
    SoftwareRenderer r(64, 64);
    r.beginFrame({64, 64}, kBlack);
    // A square of side 30 rotated by 30 degrees about (31.3, 32.7).
    const double pi = std::acos(-1.0), a = 30 * pi / 180;
    const Vec2 centre{31.3f, 32.7f};
    // Turns an offset from the centre anticlockwise by the angle a, in design space where y points
    // up.
    const auto corner = [&](double x, double y) {
        return Vec2{float(centre.x + x * std::cos(a) - y * std::sin(a)),
                    float(centre.y + x * std::sin(a) + y * std::cos(a))};
    };
    Vertex q[4] = {{corner(-15, -15), 0, 1, kWhite},
                   {corner(15, -15), 1, 1, kWhite},
                   {corner(-15, 15), 0, 0, kWhite},
                   {corner(15, 15), 1, 0, kWhite}};
    r.drawQuad(nullptr, q, BlendMode::Alpha);
    int covered = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Pixel centre in design space, then in the square's own frame.
            const double dx = x + 0.5 - centre.x, dy = (64 - (y + 0.5)) - centre.y;
            // The inverse turn brings the pixel centre back to where the square is axis-aligned.
            const double lx = dx * std::cos(a) + dy * std::sin(a), ly = -dx * std::sin(a) + dy * std::cos(a);
            // The distance to the nearest side: positive inside, negative outside. Centres within
            // 0.01 of a side may go either way, since rounding decides them.
            const double margin = 15 - std::max(std::abs(lx), std::abs(ly));
            const bool on = pixel(r, x, y).r == 255;
            covered += on;
            if (margin > 0.01) {
                EXPECT_TRUE(on) << "inside pixel " << x << "," << y << " not drawn";
            } else if (margin < -0.01) {
                EXPECT_FALSE(on) << "outside pixel " << x << "," << y << " drawn";
            }
        }
    }
    // The square's area is 30 * 30 = 900, and the count of pixel centres should come close to it.
    EXPECT_NEAR(covered, 900, 12);
}

struct MeshCase {
    const char* name;
    float lo, hi, jitter;
};

class MeshCoverage : public ::testing::TestWithParam<MeshCase> {};

TEST_P(MeshCoverage, EveryPixelInsideGetsExactlyOneContribution) {
    // A grid of quads with alternating winding and diagonals, drawn additively: a seam leaves
    // a pixel at 0, a doubly drawn edge puts it at 20.
    const MeshCase m = GetParam();
    constexpr int kCells = 8;
    // A fixed seed gives the same grid on each run of the same build.
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> jitter(-m.jitter, m.jitter);
    Vec2 grid[kCells + 1][kCells + 1];
    for (int j = 0; j <= kCells; ++j) {
        for (int i = 0; i <= kCells; ++i) {
            float x = m.lo + (m.hi - m.lo) * float(i) / kCells, y = m.lo + (m.hi - m.lo) * float(j) / kCells;
            // Points on the left and right borders keep their x, and those at the top and bottom
            // keep their y. The outline therefore stays a straight square, and the check below
            // needs just a range test. Cells are 7 units wide, so shifts of up to 2.4 leave
            // neighbours in a row at least 2.2 apart in x.
            if (i > 0 && i < kCells) x += jitter(rng);
            if (j > 0 && j < kCells) y += jitter(rng);
            grid[j][i] = {x, y};
        }
    }
    SoftwareRenderer r(64, 64);
    r.beginFrame({64, 64}, kBlack);
    const Color4B step{10, 0, 0, 255};
    for (int j = 0; j < kCells; ++j) {
        for (int i = 0; i < kCells; ++i) {
            Vertex q[4] = {{grid[j][i], 0, 0, step},
                           {grid[j][i + 1], 0, 0, step},
                           {grid[j + 1][i], 0, 0, step},
                           {grid[j + 1][i + 1], 0, 0, step}};
            if ((i + j) % 2) std::swap(q[0], q[3]);  // the other winding and the other diagonal
            r.drawQuad(nullptr, q, BlendMode::Additive);
        }
    }
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const float cx = x + 0.5f, cy = 64 - (y + 0.5f);
            const uint8_t got = pixel(r, x, y).r;
            ASSERT_TRUE(got == 0 || got == 10) << m.name << ": pixel " << x << "," << y << " = " << int(got);
            // A centre lying exactly on the outline is neither inside nor outside; for it, 0 and
            // 10 are both accepted.
            const bool inside = cx > m.lo && cx < m.hi && cy > m.lo && cy < m.hi;
            const bool outside = cx < m.lo || cx > m.hi || cy < m.lo || cy > m.hi;
            if (inside) {
                ASSERT_EQ(got, 10) << m.name << ": pixel " << x << "," << y;
            } else if (outside) {
                ASSERT_EQ(got, 0) << m.name << ": pixel " << x << "," << y;
            }
        }
    }
}

// "centred": corners on pixel centres, so every shared edge runs through pixel centres.
INSTANTIATE_TEST_SUITE_P(Meshes, MeshCoverage,
                         ::testing::Values(MeshCase{"jittered", 4, 60, 2.4f},
                                           MeshCase{"centred", 4.5f, 60.5f, 0}),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST(SoftwareRenderer, ATriangleFanAroundAFractionalPointHasNoGapsOrOverlaps) {
    SoftwareRenderer r(40, 40);
    r.beginFrame({40, 40}, kBlack);
    const Vec2 c{20.37f, 19.81f};
    const Color4B step{0, 20, 0, 255};
    const int n = 7;
    const double pi = std::acos(-1.0);
    // A regular heptagon of radius 15 split into 7 triangles sharing the centre.
    std::vector<Vertex> tris;
    // Neighbouring triangles compute their shared rim point from the same angle, so they meet in
    // the same vertex.
    for (int k = 0; k < n; ++k) {
        const double a0 = 2 * pi * k / n, a1 = 2 * pi * (k + 1) / n;
        tris.push_back({c, 0, 0, step});
        tris.push_back({{float(c.x + 15 * std::cos(a0)), float(c.y + 15 * std::sin(a0))}, 0, 0, step});
        tris.push_back({{float(c.x + 15 * std::cos(a1)), float(c.y + 15 * std::sin(a1))}, 0, 0, step});
    }
    // Additive drawing makes faults countable: a gap leaves 0, and a pixel drawn twice reaches 40.
    r.drawTriangles(nullptr, tris.data(), int(tris.size()), BlendMode::Additive);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const double dx = x + 0.5 - c.x, dy = 40 - (y + 0.5) - c.y;
            const uint8_t g = pixel(r, x, y).g;
            ASSERT_TRUE(g == 0 || g == 20) << "pixel " << x << "," << y << " got " << int(g);
            // 15 * cos(pi / 7), about 13.51, is the radius of the largest circle inside the
            // heptagon. Centres within it must be covered, while those between it and the rim may
            // be covered or not.
            if (std::hypot(dx, dy) < 15 * std::cos(pi / n) - 0.01) {
                ASSERT_EQ(g, 20) << x << "," << y;
            }
        }
}

// --- blending ----------------------------------------------------------------------------

struct BlendCase {
    Color4B dst, src;
    BlendMode mode;
    Color4B expected;
};

// One parameter is one blend of src over dst, checked with a tolerance of 1 for rounding.
class Blending : public ::testing::TestWithParam<BlendCase> {};

TEST_P(Blending, GivesTheExpectedValueWithAndWithoutATexture) {
    // Plain colour and an opaque white texture tinted by the vertex colour must agree.
    const BlendCase c = GetParam();
    Texture* white = makeTexture(1, 1, {kWhite});
    for (Texture* tex : {static_cast<Texture*>(nullptr), white}) {
        SoftwareRenderer r(4, 4);
        // Clearing to dst puts the background in place without using the blending under test.
        r.beginFrame({4, 4}, c.dst);
        drawRect(r, tex, 0, 0, 4, 4, c.src, c.mode);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                const Color4B got = pixel(r, x, y);
                const std::string what = std::string(tex ? "textured " : "plain ") + str(got);
                EXPECT_NEAR(got.r, c.expected.r, 1) << what;
                EXPECT_NEAR(got.g, c.expected.g, 1) << what;
                EXPECT_NEAR(got.b, c.expected.b, 1) << what;
                EXPECT_NEAR(got.a, c.expected.a, 1) << what;
            }
        }
    }
    white->release();
}

// Alpha mode gives src * a + dst * (1 - a): yellow at 64 over blue yields 255 * 64/255 = 64 in red
// and green and 255 * 191/255 = 191 in blue. Additive mode gives dst + src * a, capped at 255, so
// 100 + 200 ends at 255. White at 128 over an empty background gives 128 in all four channels,
// which means the frame holds colour already multiplied by alpha.
INSTANTIATE_TEST_SUITE_P(
    Values, Blending,
    ::testing::Values(
        BlendCase{kWhite, {255, 0, 0, 255}, BlendMode::Alpha, {255, 0, 0, 255}},
        BlendCase{kWhite, {0, 0, 0, 128}, BlendMode::Alpha, {127, 127, 127, 255}},
        BlendCase{{0, 0, 255, 255}, {255, 255, 0, 64}, BlendMode::Alpha, {64, 64, 191, 255}},
        BlendCase{{10, 20, 30, 255}, {200, 100, 50, 0}, BlendMode::Alpha, {10, 20, 30, 255}},
        BlendCase{{0, 0, 0, 0}, {255, 255, 255, 128}, BlendMode::Alpha, {128, 128, 128, 128}},
        BlendCase{{100, 100, 100, 255}, {200, 50, 0, 255}, BlendMode::Additive, {255, 150, 100, 255}},
        BlendCase{{0, 0, 0, 255}, {255, 255, 255, 128}, BlendMode::Additive, {128, 128, 128, 255}},
        BlendCase{{40, 40, 40, 255}, {255, 255, 255, 0}, BlendMode::Additive, {40, 40, 40, 255}}));

TEST(SoftwareRenderer, TexelAlphaAndVertexAlphaMultiply) {
    Texture* t = makeTexture(1, 1, {{255, 255, 255, 128}});
    SoftwareRenderer r(4, 4);
    r.beginFrame({4, 4}, kBlack);
    drawRect(r, t, 0, 0, 4, 4, {255, 0, 255, 128});
    // 128/255 * 128/255 = 0.252 of magenta over black.
    EXPECT_NEAR(pixel(r, 2, 2).r, 64, 1);
    // Neither the texture's alpha nor the tint's may bring in green, so this one is exact.
    EXPECT_EQ(pixel(r, 2, 2).g, 0);
    EXPECT_NEAR(pixel(r, 2, 2).b, 64, 1);
    t->release();
}

// --- sampling ----------------------------------------------------------------------------

TEST(SoftwareRenderer, TextureDrawnPixelForPixelIsCopiedExactly) {
    std::vector<Color4B> texels;
    std::mt19937 rng(7);
    // The texels are opaque, so blending replaces the background and the result can be compared
    // exactly.
    for (int i = 0; i < 5 * 4; ++i) texels.push_back({uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 255});
    Texture* t = makeTexture(5, 4, texels);
    SoftwareRenderer r(9, 8);
    r.beginFrame({9, 8}, kBlack);
    drawRect(r, t, 2, 1, 7, 5, kWhite);  // pixel columns 2..6, rows 3..6
    // The quad's top edge at y = 5 is row 8 - 5 = 3, where the texture's first row must land.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(pixel(r, 2 + x, 3 + y), texels[size_t(y * 5 + x)]) << x << "," << y;
    // The columns just left and right of the quad must keep the clear colour.
    EXPECT_EQ(pixel(r, 1, 3), kBlack);
    EXPECT_EQ(pixel(r, 7, 3), kBlack);
    t->release();
}

TEST(SoftwareRenderer, BilinearSamplingClampsAtTheEdgesInsteadOfWrapping) {
    Texture* t = makeTexture(2, 1, {{255, 0, 0, 255}, {0, 0, 255, 255}});
    SoftwareRenderer r(8, 1);
    r.beginFrame({8, 1}, kBlack);
    drawRect(r, t, 0, 0, 8, 1, kWhite);
    // Texel centres sit at x = 2 and x = 6; outside them the edge texel repeats.
    EXPECT_EQ(pixel(r, 0, 0), (Color4B{255, 0, 0, 255}));
    EXPECT_EQ(pixel(r, 1, 0), (Color4B{255, 0, 0, 255}));
    EXPECT_EQ(pixel(r, 7, 0), (Color4B{0, 0, 255, 255}));
    EXPECT_EQ(pixel(r, 6, 0), (Color4B{0, 0, 255, 255}));
    EXPECT_NEAR(pixel(r, 4, 0).r, 96, 1);  // 3/8 of the way from red to blue
    // Pixel 4 has its centre at 4.5, which is 2.5 of the 4 pixels between the texel centres. Red
    // keeps 255 * 3/8 = 96 and blue gets 255 * 5/8 = 159.
    EXPECT_NEAR(pixel(r, 4, 0).b, 159, 1);
    t->release();
}

TEST(SoftwareRenderer, TransparentTexelsDoNotDarkenFilteredEdges) {
    // White next to transparent black, magnified over green: every pixel must be a mix of
    // white and green only (a dark fringe would lower green).
    Texture* t = makeTexture(2, 1, {{255, 255, 255, 255}, {0, 0, 0, 0}});
    SoftwareRenderer r(16, 1);
    r.beginFrame({16, 1}, {0, 255, 0, 255});
    drawRect(r, t, 0, 0, 16, 1, kWhite);
    for (int x = 0; x < 16; ++x) {
        const Color4B p = pixel(r, x, 0);
        // Halfway between the texels, white at half strength adds 127.5 and the background keeps
        // 127.5, which makes 255. Filtering colour apart from alpha would give grey at half
        // strength, and green would fall to about 191.
        EXPECT_EQ(p.g, 255) << "pixel " << x << " " << str(p);
        EXPECT_EQ(p.r, p.b) << "pixel " << x << " " << str(p);
    }
    EXPECT_EQ(pixel(r, 0, 0), kWhite);
    EXPECT_EQ(pixel(r, 15, 0), (Color4B{0, 255, 0, 255}));
    t->release();
}

// --- view mapping and clipping -----------------------------------------------------------

TEST(SoftwareRenderer, DesignAreaIsStretchedWithSeparateFactors) {
    SoftwareRenderer r(384, 256);  // x factor 0.5, y factor 0.25
    r.beginFrame({768, 1024}, kBlack);
    drawRect(r, nullptr, 0, 0, 384, 512, kWhite);  // bottom-left quarter of the design area
    // The starting values lie outside the picture, so the checks fail if nothing is drawn.
    int minX = 999, maxX = -1, minY = 999, maxY = -1;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 384; ++x)
            if (pixel(r, x, y).r) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    // 384 * 0.5 fills columns 0 to 191, and 512 * 0.25 fills 128 rows, the lower half because
    // design y starts at the bottom.
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(maxX, 191);
    EXPECT_EQ(minY, 128);
    EXPECT_EQ(maxY, 255);
}

TEST(SoftwareRenderer, ClipsHugeGeometryAndSkipsInvalidVertices) {
    SoftwareRenderer r(32, 32);
    r.beginFrame({32, 32}, kBlack);
    // A quad this large has to be cut to the frame before its pixels are walked.
    drawRect(r, nullptr, -1e9f, -1e9f, 1e9f, 1e9f, {0, 0, 255, 255});
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(pixel(r, x, y).b, 255) << x << "," << y;
    const float nan = std::nanf("");
    // The NaN goes into both left corners of the quad, and nothing of it may be drawn.
    drawRect(r, nullptr, nan, 0, 10, 10, {255, 0, 0, 255});
    drawRect(r, nullptr, 40, 40, 80, 80, {255, 0, 0, 255});  // fully outside
    // The blue fill left red at 0, so a single pixel from either red quad would show here.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(pixel(r, x, y).r, 0) << x << "," << y;
}

TEST(SoftwareRenderer, FramesRoundTripThroughPng) {
    TempAssets tmp;
    SoftwareRenderer r(6, 5);
    r.beginFrame({6, 5}, {12, 34, 56, 255});
    drawRect(r, nullptr, 1, 1, 4, 3, {200, 100, 0, 255});
    const std::string path = (tmp.dir() / "frame.png").string();
    ASSERT_TRUE(r.savePNG(path));
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    ASSERT_TRUE(readImage(path, w, h, px));
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 5);
    // Comparing the raw bytes also checks row order and the alpha channel.
    EXPECT_EQ(px, r.pixels());
    EXPECT_FALSE(readImage((tmp.dir() / "none.png").string(), w, h, px));
}

// --- assets and the texture cache --------------------------------------------------------

TEST(Assets, FullPathAcceptsPlainRelativeNamesOnly) {
    TempAssets tmp;
    fs::create_directories(tmp.dir() / "fonts");
    // "a..b.png" shows that two dots inside a name are fine; it is ".." as a path part that is
    // refused.
    for (const char* f : {"pic.png", "fonts/x.ttf", "a..b.png"}) std::ofstream(tmp.dir() / f) << "x";
    const std::string root = tmp.dir().string();
    // "fonts/../pic.png" and the absolute path to pic.png both lead to a file that exists, so
    // their empty results come from the form of the name and not from a failed lookup.
    struct Case {
        std::string name, expected;
    } cases[] = {
        {"pic.png", root + "/pic.png"},
        {"fonts/x.ttf", root + "/fonts/x.ttf"},
        {"a..b.png", root + "/a..b.png"},
        {"missing.png", ""},
        {"", ""},
        {"../pic.png", ""},
        {"fonts/../pic.png", ""},
        {"fonts/..", ""},
        {"..\\pic.png", ""},
        {"/etc/hostname", ""},
        {root + "/pic.png", ""},
        {"fonts", ""},  // a folder is not an asset
    };
    for (const Case& c : cases) EXPECT_EQ(assets::fullPath(c.name), c.expected) << "name '" << c.name << "'";
}

TEST(TextureCache, LoadsPicturesAndGivesOneLoggedPlaceholderPerMissingName) {
    TempAssets tmp;
    // Six pixels with differing alpha, among them a blue one whose alpha is 0.
    const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0,  255, 0,
                                       1,   2, 3, 4,   5, 6,   7, 8,   9, 10, 11,  12};
    ASSERT_TRUE(writePNG((tmp.dir() / "pic.png").string(), 3, 2, rgba.data()));
    std::vector<std::string> lines;
    // The sink writes to a local vector, so it must be removed before this test returns.
    setDebugLogSink([&](const std::string& l) { lines.push_back(l); });

    TextureCache& cache = TextureCache::instance();
    Texture* pic = cache.get("pic.png");
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->width(), 3);
    EXPECT_EQ(pic->height(), 2);
    // The bytes come back unchanged, even the colour under alpha 0, so pixels() holds colour that
    // has not been multiplied by alpha.
    EXPECT_EQ(pic->pixels(), rgba);
    EXPECT_EQ(cache.get("pic.png"), pic);
    EXPECT_TRUE(cache.exists("pic.png"));
    EXPECT_TRUE(lines.empty());

    Texture* missing = cache.get("nope.png");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->width(), 32);
    EXPECT_EQ(missing->height(), 32);
    // The placeholder's first pixel is opaque magenta.
    EXPECT_EQ((std::vector<uint8_t>(missing->pixels().begin(), missing->pixels().begin() + 4)),
              (std::vector<uint8_t>{255, 0, 255, 255}));
    EXPECT_EQ(cache.get("nope.png"), missing);
    EXPECT_FALSE(cache.exists("nope.png"));
    cache.get("../pic.png");
    // One line for each missing name: the second get("nope.png") and the exists() calls add none.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("nope.png"), std::string::npos);
    EXPECT_NE(lines[1].find("../pic.png"), std::string::npos);
    setDebugLogSink(nullptr);

    // The cache keeps its textures past the end of the frame; clear() lets them go.
    AutoreleasePool::instance().drain();
    // The one reference left is the cache's own.
    EXPECT_EQ(pic->referenceCount(), 1);
    const int64_t live = Ref::liveObjects();
    cache.clear();
    // The three objects freed are the picture and two placeholders, since "nope.png" and
    // "../pic.png" have one each.
    EXPECT_EQ(Ref::liveObjects(), live - 3);
}

// --- sprites -----------------------------------------------------------------------------

TEST(Sprite, FromFileTakesThePictureSizeAndCanChangeItsPicture) {
    TempAssets tmp;
    std::vector<uint8_t> a(3 * 2 * 4, 255), b(5 * 7 * 4, 128);
    ASSERT_TRUE(writePNG((tmp.dir() / "a.png").string(), 3, 2, a.data()));
    ASSERT_TRUE(writePNG((tmp.dir() / "b.png").string(), 5, 7, b.data()));
    Sprite* s = Sprite::create("a.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), (Size{3, 2}));
    EXPECT_EQ(s->getFileName(), "a.png");
    s->setTexture("b.png");
    EXPECT_EQ(s->getContentSize(), (Size{5, 7}));
    EXPECT_EQ(s->getFileName(), "b.png");
    // The sprite uses the cache's own texture, not a copy.
    EXPECT_EQ(s->getTexture(), TextureCache::instance().get("b.png"));
    Sprite* missing = Sprite::create("missing.png");
    ASSERT_NE(missing, nullptr);
    // A missing picture still gives a usable sprite, with the size of the placeholder.
    EXPECT_EQ(missing->getContentSize(), (Size{32, 32}));
    // Nothing here retained the sprites, so the drain frees them while the temporary folder still
    // exists.
    AutoreleasePool::instance().drain();
}

/// Bounds of the pixels that differ from the clear colour, in design units (design = pixels).
Rect drawnBounds(const SoftwareRenderer& r, Color4B clear) {
    // The bounds start inside out, so the first differing pixel sets all four.
    int minX = r.width(), maxX = -1, minY = r.height(), maxY = -1;
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x)
            if (!(pixel(r, x, y) == clear)) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    // No differing pixel gives an empty rectangle.
    if (maxX < 0) return {};
    // The lowest row becomes the bottom edge: in a picture 150 high, rows 70 to 109 give y = 150 -
    // 1 - 109 = 40 and a height of 40.
    return {float(minX), float(r.height() - 1 - maxY), float(maxX - minX + 1), float(maxY - minY + 1)};
}

TEST(Sprite, RotatedSpriteIsDrawnWhereItsBoundingBoxSays) {
    // 40 x 20: top half red, bottom half blue.
    std::vector<Color4B> texels;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            texels.push_back(y < 10 ? Color4B{255, 0, 0, 255} : Color4B{0, 0, 255, 255});
    Texture* t = makeTexture(40, 20, texels);
    Node* root = Node::create();
    // Holds the root, and through it the sprite, until the release at the end.
    root->retain();
    Sprite* s = Sprite::createWithTexture(t);
    root->addChild(s);
    s->setPosition(100, 60);
    s->setRotation(90);  // clockwise: the top edge turns to the right

    SoftwareRenderer r(200, 150);
    r.beginFrame({200, 150}, kBlack);
    root->visit(r, Affine{});
    const Rect box = s->getBoundingBox();
    // The 40 x 20 picture turned about (100, 60) reaches 10 to either side and 20 up and down.
    EXPECT_EQ(box, (Rect{90, 40, 20, 40}));
    EXPECT_EQ(drawnBounds(r, kBlack), box);
    // Right of the centre is the picture's top (red), left is its bottom (blue).
    EXPECT_EQ(pixel(r, 105, 150 - 60), (Color4B{255, 0, 0, 255}));
    EXPECT_EQ(pixel(r, 94, 150 - 60), (Color4B{0, 0, 255, 255}));

    s->setRotation(0);
    s->setFlippedX(true);
    s->setColor({255, 255, 255});
    Texture* lr = makeTexture(2, 1, {{255, 0, 0, 255}, {0, 255, 0, 255}});
    // The sprite takes the new picture's size of 2 x 1, which is why a scale of 10 makes it 20 x
    // 10.
    s->setTexture(lr);
    s->setScale(10, 10);  // 20 x 10 around (100, 60)
    r.beginFrame({200, 150}, kBlack);
    root->visit(r, Affine{});
    // Columns 91 and 108 lie outside the texel centres at x = 95 and 105, so the colours are
    // unmixed.
    EXPECT_EQ(pixel(r, 91, 150 - 60), (Color4B{0, 255, 0, 255}));  // flipped: green on the left
    EXPECT_EQ(pixel(r, 108, 150 - 60), (Color4B{255, 0, 0, 255}));

    root->release();
    t->release();
    lr->release();
    AutoreleasePool::instance().drain();
}

TEST(Sprite, IsTintedByItsColourAndTheOpacityItIsDrawnWith) {
    Texture* t = makeTexture(1, 1, {kWhite});
    Sprite* s = Sprite::createWithTexture(t);
    s->retain();
    // The anchor in the lower left corner puts the sprite at the origin, so the scale of 4 fills
    // the whole frame.
    s->setAnchorPoint({0, 0});
    s->setScale(4);
    s->setColor({255, 128, 0});
    SoftwareRenderer r(4, 4);
    r.beginFrame({4, 4}, kBlack);
    // draw() is called directly, so the opacity comes from this argument and not from a parent
    // node.
    s->draw(r, s->nodeToParentTransform(), 255);
    EXPECT_EQ(pixel(r, 1, 1), (Color4B{255, 128, 0, 255}));
    r.beginFrame({4, 4}, kBlack);
    s->draw(r, s->nodeToParentTransform(), 51);  // 20 %
    EXPECT_NEAR(pixel(r, 1, 1).r, 51, 1);
    // 128 * 51/255 = 25.6, so the tint and the opacity multiply.
    EXPECT_NEAR(pixel(r, 1, 1).g, 26, 1);
    s->release();
    t->release();
    AutoreleasePool::instance().drain();
}

}  // namespace

// The turned view: a quarter turn anticlockwise, touches and drawing through the same turn.
TEST(TurnedView, MapsDesignPointsAndTouchesThroughTheSameTurn) {
    // Window and design area have matching sides once turned, so no scaling mixes into the
    // numbers. A design point (x, y) lands at (1024 - y, 768 - x): (574, 711) gives (313, 194).
    eng::View view("t", {1024, 768});
    view.setDesignResolutionSize(768, 1024, eng::ResolutionPolicy::ExactFit);
    view.setTurned(true);
    struct Case {
        eng::Vec2 design, px;
    } cases[] = {
        {{0, 0}, {1024, 768}},  // bottom left to bottom right
        {{0, 1024}, {0, 768}},  // top left to bottom left
        {{768, 1024}, {0, 0}},  // top right to top left
        {{574, 711}, {313, 194}},
    };
    for (const Case& c : cases) {
        const eng::Vec2 px = view.designToView(c.design);
        EXPECT_NEAR(px.x, c.px.x, 1e-3);
        EXPECT_NEAR(px.y, c.px.y, 1e-3);
        // The way back is what touches use, and it must undo the drawing's mapping.
        const eng::Vec2 back = view.viewToDesign(px);
        EXPECT_NEAR(back.x, c.design.x, 1e-3);
        EXPECT_NEAR(back.y, c.design.y, 1e-3);
    }
}

TEST(TurnedView, TurnedRendererDrawsTheDesignAreaTurned) {
    // A red bar along the design area's top edge shows at the left of the turned picture.
    eng::SoftwareRenderer out(8, 6);
    eng::TurnedRenderer turned(out);
    // The frame size is the design's 6 x 8, while the output behind it is 8 x 6.
    turned.beginFrame({6, 8}, {0, 0, 0, 255});
    eng::Vertex q[4];
    // Design y from 7 to 8 becomes output x from 8 - 8 = 0 to 8 - 7 = 1, which is column 0 over
    // its full height.
    q[0].pos = {0, 7};
    q[1].pos = {6, 7};
    q[2].pos = {0, 8};
    q[3].pos = {6, 8};
    for (auto& v : q) v.color = {255, 0, 0, 255};
    turned.drawQuad(nullptr, q);
    turned.endFrame();
    auto red = [&](int x, int y) { return out.pixels()[(size_t(y) * 8 + size_t(x)) * 4] == 255; };
    for (int y = 0; y < 6; ++y) {
        EXPECT_TRUE(red(0, y)) << y;
        // The second column must stay black, so the bar is one pixel wide and not smeared by the
        // turn.
        EXPECT_FALSE(red(1, y)) << y;
    }
}
