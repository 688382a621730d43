// SPDX-License-Identifier: MIT
// Pictures decoded when drawn, the cache's byte budget, skipped off-view quads and the labels'
// shared atlas: the same sizes and pixels as before, less work and memory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/label.h"
#include "engine/ref.h"
#include "engine/renderer.h"
#include "engine/sprite.h"
#include "engine/text_shaper.h"
#include "engine/texture.h"

namespace {

using namespace eng;
namespace fs = std::filesystem;

class Pictures : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = assets::root();
        dir_ = fs::temp_directory_path() / ("tavrin_texmem_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        assets::setRoot(dir_.string());
        TextureCache::instance().clear();
    }
    void TearDown() override {
        TextureCache::instance().clear();
        TextureCache::instance().setBudget(size_t(48) << 20);
        AutoreleasePool::instance().drain();
        assets::setLayers({});
        assets::setRoot(saved_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    /// A w x h picture whose texels all differ from those of other seeds.
    std::vector<uint8_t> write(const std::string& name, int w, int h, uint8_t seed) {
        std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
        for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(seed + i * 7);
        for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
        EXPECT_TRUE(writePNG((dir_ / name).string(), w, h, px.data()));
        return px;
    }
    fs::path dir_;
    std::string saved_;
};

TEST_F(Pictures, AreKnownByTheirHeaderUntilDrawnAndDecodeToTheSamePixels) {
    const std::vector<uint8_t> px = write("a.png", 5, 3, 1);
    Sprite* s = Sprite::create("a.png");
    Texture* t = s->getTexture();
    EXPECT_EQ(s->getContentSize(), (Size{5, 3}));
    EXPECT_FALSE(t->hasPixels());
    EXPECT_EQ(t->residentBytes(), 0u);

    SoftwareRenderer r(10, 6);
    r.beginFrame({10, 6}, {0, 0, 0, 255});
    s->setPosition(5, 3);
    s->visit(r, Affine{});
    EXPECT_TRUE(t->hasPixels());
    EXPECT_EQ(t->pixels(), px);
    EXPECT_EQ(t->residentBytes(), 5u * 3u * 4u);

    // Let go and drawn again: decoded again, the same pixels.
    t->unload();
    EXPECT_FALSE(t->hasPixels());
    EXPECT_EQ(t->pixels(), px);
    AutoreleasePool::instance().drain();
}

// A currency folder's money layer "money/NAME" is drawn over the picture NAME as it decodes:
// opaque texels replace, half-clear ones blend, clear ones leave the picture; a layer of
// another size is left out; without a layer (the base money) the picture is as it was.
TEST_F(Pictures, TheCurrencysMoneyLayerIsDrawnOverThePicture) {
    fs::create_directories(dir_ / "currency/EUR/money");
    const std::vector<uint8_t> base = write("atm.png", 3, 1, 5);
    const uint8_t over[] = {10, 20, 30, 255, 200, 100, 0, 128, 1, 2, 3, 0};
    ASSERT_TRUE(writePNG((dir_ / "currency/EUR/money/atm.png").string(), 3, 1, over));
    write("currency/EUR/money/odd.png", 2, 2, 1);
    const std::vector<uint8_t> odd = write("odd.png", 3, 1, 7);

    EXPECT_EQ(TextureCache::instance().get("atm.png")->pixels(), base);  // no currency layer
    assets::setLayers({"currency/EUR"});
    TextureCache::instance().clear();
    const PixelData px = TextureCache::instance().get("atm.png")->pixels();
    ASSERT_EQ(px.size(), 12u);
    EXPECT_EQ((std::vector<uint8_t>(px.begin(), px.begin() + 4)), (std::vector<uint8_t>{10, 20, 30, 255}));
    for (int c = 0; c < 3; ++c) {
        const int want = (over[4 + c] * 128 + base[4 + size_t(c)] * 127 + 127) / 255;
        EXPECT_NEAR(px[4 + size_t(c)], want, 1) << c;
    }
    EXPECT_EQ(px[7], 255);
    EXPECT_EQ((std::vector<uint8_t>(px.begin() + 8, px.end())),
              (std::vector<uint8_t>(base.begin() + 8, base.end())));
    EXPECT_EQ(TextureCache::instance().get("odd.png")->pixels(), odd);
}

// Read right to left, a picture drawn mirrored takes its currency's layer "money/rtl/NAME";
// one without such a layer keeps "money/NAME"; left to right, the mirrored layer is not used.
TEST_F(Pictures, AMirroredPictureTakesItsMirroredMoneyLayer) {
    fs::create_directories(dir_ / "currency/EUR/money/rtl");
    write("receipt.png", 2, 1, 3);
    write("atm.png", 2, 1, 4);
    const std::vector<uint8_t> plain = write("currency/EUR/money/receipt.png", 2, 1, 50);
    const std::vector<uint8_t> mirrored = write("currency/EUR/money/rtl/receipt.png", 2, 1, 90);
    const std::vector<uint8_t> atm = write("currency/EUR/money/atm.png", 2, 1, 130);
    assets::setLayers({"currency/EUR"});
    struct Case {
        bool rtl;
        const char* name;
        const std::vector<uint8_t>& want;
    } cases[] = {{false, "receipt.png", plain}, {true, "receipt.png", mirrored}, {true, "atm.png", atm}};
    for (const Case& c : cases) {
        text::setRightToLeft(c.rtl);
        TextureCache::instance().clear();
        EXPECT_EQ(TextureCache::instance().get(c.name)->pixels(), c.want) << c.name << " rtl " << c.rtl;
    }
    text::setRightToLeft(false);
}

TEST_F(Pictures, APictureThatNoLongerDecodesShowsMagentaAtItsSize) {
    write("b.png", 4, 2, 9);
    Texture* t = TextureCache::instance().get("b.png");
    // The body goes bad after the header was read.
    std::string bytes;
    {
        std::ifstream in(dir_ / "b.png", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::ofstream(dir_ / "b.png", std::ios::binary | std::ios::trunc) << bytes.substr(0, 40);
    EXPECT_EQ(t->width(), 4);
    const PixelData px = t->pixels();
    ASSERT_EQ(px.size(), 4u * 2u * 4u);
    for (size_t i = 0; i < px.size(); i += 4)
        EXPECT_EQ((std::vector<uint8_t>(px.begin() + i, px.begin() + i + 4)),
                  (std::vector<uint8_t>{255, 0, 255, 255}));
}

TEST_F(Pictures, PastTheBudgetTheLeastRecentlyDrawnPicturesNoNodeHoldsGo) {
    TextureCache& cache = TextureCache::instance();
    const size_t one = 8 * 8 * 4;
    cache.setBudget(3 * one);
    for (const char* name : {"p1.png", "p2.png", "p3.png", "held.png"}) write(name, 8, 8, uint8_t(name[1]));
    Sprite* held = Sprite::create("held.png");
    held->retain();
    Texture *p1 = cache.get("p1.png"), *p2 = cache.get("p2.png"), *p3 = cache.get("p3.png");
    Texture* h = held->getTexture();
    AutoreleasePool::instance().drain();  // the end of the frame: only the cache holds p1..p3
    SoftwareRenderer r(8, 8);
    r.beginFrame({8, 8}, {0, 0, 0, 255});
    held->setPosition(4, 4);
    held->visit(r, Affine{});  // drawn first, but held by a sprite
    for (Texture* t : {p1, p2}) t->pixels(), t->markDrawn();
    EXPECT_TRUE(p1->hasPixels() && p2->hasPixels() && h->hasPixels());
    EXPECT_EQ(cache.residentBytes(), 3 * one);
    // A fourth picture passes the budget: p1, drawn least recently of the free ones, goes.
    p3->pixels();
    EXPECT_FALSE(p1->hasPixels());
    EXPECT_TRUE(p2->hasPixels());
    EXPECT_TRUE(p3->hasPixels());
    EXPECT_TRUE(h->hasPixels());
    EXPECT_EQ(cache.residentBytes(), 3 * one);
    held->release();
}

// --- quads outside the view ----------------------------------------------------------------

struct CountingRenderer : Renderer {
    int quads = 0;
    void beginFrame(Size, Color4B) override {}
    void drawTriangles(Texture*, const Vertex*, int count, BlendMode) override { quads += count / 6; }
    void endFrame() override {}
};

TEST(ViewArea, QuadsWhollyOutsideTheViewOrWithoutAreaAreSkipped) {
    struct Case {
        const char* name;
        float x0, y0, x1, y1;
        bool drawn;
    } cases[] = {
        {"inside", 10, 10, 20, 20, true},
        {"over the left edge", -5, 10, 5, 20, true},
        {"touching the right edge from outside", 100, 10, 120, 20, false},
        {"left of the view", -30, 10, -1, 20, false},
        {"below", 10, -40, 20, 0, false},
        {"above", 10, 200, 20, 220, false},
        {"covering all", -1000, -1000, 1000, 1000, true},
        {"no width", 30, 10, 30, 20, false},
        {"no height", 30, 10, 40, 10, false},
    };
    for (const Case& c : cases) {
        const Vertex q[4] = {{{c.x0, c.y0}, 0, 1, {}},
                             {{c.x1, c.y0}, 1, 1, {}},
                             {{c.x0, c.y1}, 0, 0, {}},
                             {{c.x1, c.y1}, 1, 0, {}}};
        CountingRenderer r;
        r.setViewArea({100, 200});
        r.drawQuad(nullptr, q);
        EXPECT_EQ(r.quads, c.drawn ? 1 : 0) << c.name;
        CountingRenderer all;  // no view area: everything is passed on
        all.drawQuad(nullptr, q);
        EXPECT_EQ(all.quads, 1) << c.name;
    }
}

// --- the labels' atlas ---------------------------------------------------------------------

class LabelAtlas : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = assets::root();
        ASSERT_TRUE(assets::locateDefault(""));
    }
    void TearDown() override {
        AutoreleasePool::instance().drain();
        fonts::releaseUnusedText();
        assets::setRoot(saved_);
    }
    std::string saved_;
};

TEST_F(LabelAtlas, LabelsDrawTheSamePixelsAsTheirOwnTextureWouldAtAnyTurn) {
    for (float rotation : {0.0f, 90.0f, 33.0f}) {
        Label* l = Label::createWithSystemFont("$80 Wg", "Arial Rounded MT Bold", 30);
        Texture* own = fonts::renderText("$80 Wg", "Arial Rounded MT Bold", 30, TextHAlignment::Left);
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(l->getContentSize(), own->size());
        Sprite* s = Sprite::createWithTexture(own);
        for (Node* n : {static_cast<Node*>(l), static_cast<Node*>(s)}) {
            n->setPosition(61.3f, 47.8f);
            n->setRotation(rotation);
            n->setScale(1.37f);
        }
        SoftwareRenderer a(128, 96), b(128, 96);
        a.beginFrame({128, 96}, {20, 30, 40, 255});
        b.beginFrame({128, 96}, {20, 30, 40, 255});
        l->visit(a, Affine{});
        s->visit(b, Affine{});
        EXPECT_EQ(a.pixels(), b.pixels()) << "turned " << rotation;
        AutoreleasePool::instance().drain();
    }
}

TEST_F(LabelAtlas, LabelsOfOneFontAndSizeShareAPageAndATextIsKeptOnce) {
    Label* a = Label::createWithSystemFont("$70", "Arial", 30);
    Label* b = Label::createWithSystemFont("$70", "Arial", 30);
    Label* c = Label::createWithSystemFont("$90", "Arial", 30);
    Label* big = Label::createWithSystemFont("$90", "Arial", 300);
    CountingRenderer r;
    for (Label* l : {a, b, c, big}) l->draw(r, Affine{}, 255);
    Texture* ta = fonts::atlasText("$70", "Arial", 30, TextHAlignment::Left);
    Texture* tc = fonts::atlasText("$90", "Arial", 30, TextHAlignment::Left);
    ASSERT_NE(ta->page(), nullptr);
    EXPECT_EQ(ta->page(), tc->page());
    EXPECT_NE(ta, tc);
    EXPECT_EQ(ta->size(), a->getContentSize());
    // Still 1 region for both "$70" labels; a new one after a text change.
    const int32_t shared = ta->referenceCount();
    b->setString("$100");
    b->draw(r, Affine{}, 255);
    EXPECT_EQ(ta->referenceCount(), shared - 1);
    EXPECT_NE(fonts::atlasText("$100", "Arial", 30, TextHAlignment::Left)->page(), nullptr);
    EXPECT_NE(fonts::atlasText("$90", "Arial", 300, TextHAlignment::Left)->page(), tc->page());

    // Once no label shows the page's texts (the labels were never adopted), the page goes.
    Texture* page = ta->page();
    page->retain();
    AutoreleasePool::instance().drain();
    fonts::releaseUnusedText();
    EXPECT_EQ(page->referenceCount(), 1);  // only this test holds it now
    page->release();
}

}  // namespace
