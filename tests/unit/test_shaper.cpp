// SPDX-License-Identifier: MIT
// The headless and desktop text shaper with the bundled fonts: real glyphs for names in many
// scripts, Arabic joined, right-to-left order, colour emoji.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/label.h"
#include "engine/ref.h"
#include "engine/texture.h"
#include "platform/text/ft_shaper.h"

namespace {

using namespace eng;

class ShaperTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = assets::root();
        ASSERT_TRUE(assets::locateDefault(""));
        fallbacks_ = shaping::bundledFallbacks();
        ASSERT_FALSE(fallbacks_.empty()) << "assets/fonts/fallback/order.txt";
        shaper_ = std::make_unique<shaping::FtShaper>([this] { return fallbacks_; });
        game_ = fonts::resolve("Arial");
    }
    void TearDown() override {
        for (Texture* t : made_) t->release();
        AutoreleasePool::instance().drain();
        assets::setRoot(saved_);
    }
    /// As a label draws it: the paragraph in its first letter's direction, unless `rtl`.
    Texture* render(const std::string& s, Color3B c = {255, 255, 255}, bool rtl = false) {
        Texture* t = shaper_->render(s, game_, 30, c, rtl || text::firstStrongIsRightToLeft(s));
        if (t) {
            t->retain();
            made_.push_back(t);
        }
        return t;
    }
    /// Sum of alpha in the columns [x0, x1) of t, per column.
    static std::vector<int> columns(const Texture* t, int x0, int x1) {
        std::vector<int> out;
        for (int x = x0; x < x1; ++x) {
            int sum = 0;
            for (int y = 0; y < t->height(); ++y)
                sum += t->pixels()[(size_t(y) * size_t(t->width()) + size_t(x)) * 4 + 3];
            out.push_back(sum);
        }
        return out;
    }

    std::string saved_, game_;
    std::vector<std::string> fallbacks_;
    std::unique_ptr<shaping::FtShaper> shaper_;
    std::vector<Texture*> made_;
};

TEST_F(ShaperTest, NamesInManyScriptsHaveRealGlyphs) {
    const char* names[] = {
        "Юля", "Ελένη", "陈静",     "محمد",   "אנה",   "अनन्या", "Mia👩‍👩‍👧‍👦",
        "Zoë", "José",  "山田はな", "辻ゆい", "김민지"};
    for (const char* name : names) {
        Texture* t = render(name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_EQ(shaper_->lastMissing(), 0) << name;
        EXPECT_GT(t->width(), 20) << name;
        EXPECT_GE(t->height(), 30) << name;
    }
    // The check itself: a character no font has is counted (and drawn as a box).
    ASSERT_NE(render("A\xEE\x80\x80"), nullptr);  // U+E000, private use
    EXPECT_EQ(shaper_->lastMissing(), 1);
}

TEST_F(ShaperTest, ArabicLettersJoin) {
    // The same letters kept apart by zero-width non-joiners take their isolated forms: another
    // picture (unshaped, both would be the same).
    Texture* joined = render("محمد");
    Texture* apart = render("م\u200Cح\u200Cم\u200Cد");
    ASSERT_TRUE(joined && apart);
    const int w = std::min(joined->width(), apart->width()), h = std::min(joined->height(), apart->height());
    long diff = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto alpha = [&](const Texture* t) {
                return int(t->pixels()[(size_t(y) * size_t(t->width()) + size_t(x)) * 4 + 3]);
            };
            diff += std::abs(alpha(joined) - alpha(apart));
        }
    EXPECT_GT(diff / (w * h), 15) << "mean alpha difference";
}

TEST_F(ShaperTest, RightToLeftTextRunsFromTheRight) {
    // Hebrew alef then nun: the alef, read first, stands on the right.
    Texture* alef = render("א");
    Texture* nun = render("ן");  // final nun: a thin stroke
    Texture* both = render("אן");
    ASSERT_TRUE(alef && nun && both);
    const int half = both->width() / 2;
    int left = 0, right = 0;
    for (int v : columns(both, 0, half)) left += v;
    for (int v : columns(both, half, both->width())) right += v;
    EXPECT_GT(right, left) << "the wide alef is on the right";
    // Latin then Hebrew in one name keeps the Latin on the left.
    Texture* mixed = render("Mi אן");
    ASSERT_NE(mixed, nullptr);
    Texture* mi = render("Mi");
    ASSERT_NE(mi, nullptr);
    EXPECT_EQ(columns(mixed, 0, mi->width() - 2), columns(mi, 0, mi->width() - 2));
    // The same text as a right-to-left paragraph (an Arabic game): the Latin word, read first,
    // stands on the right.
    Texture* turned = render("Mi אן", {255, 255, 255}, true);
    ASSERT_NE(turned, nullptr);
    ASSERT_EQ(turned->width(), mixed->width());
    const int w = turned->width(), m = mi->width();
    // Column by column, as alike as a glyph drawn at another sub-pixel offset (or not at all).
    const auto apart = [](const std::vector<int>& a, const std::vector<int>& b) {
        long d = 0, sum = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) d += std::abs(a[i] - b[i]), sum += b[i];
        return double(d) / double(std::max(1L, sum));
    };
    const std::vector<int> latin = columns(mi, 0, m);
    EXPECT_LT(apart(columns(turned, w - m, w), latin), 0.25) << "\"Mi\" on the right";
    EXPECT_GT(apart(columns(turned, 0, m), latin), 0.5) << "the Hebrew on the left";
}

TEST(FirstStrongLetter, GivesTheDirectionOfATextLikeTheBidiAlgorithm) {
    struct Case {
        const char* text;
        bool rtl;
    } cases[] = {{"Mia", false},   {"مريم", true},   {"12 مريم", true}, {"٣٤٥ Mia", false},
                 {"(Юля)", false}, {"‏abc", true}, {"", false},       {"٠١", false},
                 {"َب", true},      {"अ", false},     {"中", false},     {"😀 א", true}};
    for (const Case& c : cases) EXPECT_EQ(text::firstStrongIsRightToLeft(c.text), c.rtl) << c.text;
    EXPECT_TRUE(text::firstStrongIsRightToLeft("123", true));
}

TEST_F(ShaperTest, EmojiKeepTheirColoursAndLettersTakeTheTextColour) {
    Texture* smile = render("😀");
    ASSERT_NE(smile, nullptr);
    int coloured = 0;
    const auto& px = smile->pixels();
    for (size_t i = 0; i < px.size(); i += 4)
        if (px[i + 3] > 200 && px[i] > 200 && px[i + 2] < 100) ++coloured;  // yellow
    EXPECT_GT(coloured, 50);
    Texture* name = render("Юля", {10, 20, 30});
    ASSERT_NE(name, nullptr);
    for (size_t i = 0; i < name->pixels().size(); i += 4) {
        const uint8_t* p = name->pixels().data() + i;
        ASSERT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{10, 20, 30}));
    }
}

TEST_F(ShaperTest, NothingToDrawGivesNoPicture) {
    EXPECT_EQ(render(""), nullptr);
    EXPECT_EQ(render("\n\t"), nullptr);
}

TEST_F(ShaperTest, MarksStackedHighAreCutAtAFewLineHeights) {
    ASSERT_NE(render("x"), nullptr);  // fonts open
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const long before = u.ru_maxrss;
    for (const char* mark : {"\xCC\x81", "\xCD\xA3"}) {  // acute above, small a above
        std::string s = "a";
        for (int i = 0; i < 3000; ++i) s += mark;
        Texture* t = render(s);
        ASSERT_NE(t, nullptr);
        EXPECT_LE(t->height(), 4 * 30) << "a picture a few lines tall";
        EXPECT_LE(t->width(), 4 * 30);
    }
    getrusage(RUSAGE_SELF, &u);
    EXPECT_LT(u.ru_maxrss - before, 20 * 1024) << "kB";
}

}  // namespace
