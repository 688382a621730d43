// SPDX-License-Identifier: MIT
// Labels and font lookup: alias table, fallbacks, sizes from the font metrics, UTF-8, tint.
#include <gtest/gtest.h>
#include <stb/stb_truetype.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/label.h"
#include "engine/ref.h"
#include "engine/renderer.h"
#include "engine/texture.h"

namespace {

using namespace eng;
namespace fs = std::filesystem;

// --- font lookup -------------------------------------------------------------------------

class FontLookup : public ::testing::Test {
protected:
    // Each test gets a folder of its own, named by process id and a counter, so tests run in
    // parallel or in turn do not find each other's fonts. The asset root is shared state, so the
    // old one is kept for TearDown.
    void SetUp() override {
        saved_ = assets::root();
        static int counter = 0;
        dir_ = fs::temp_directory_path() /
               ("tavrin_fonts_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        fs::create_directories(dir_ / "fonts");
        assets::setRoot(dir_.string());
    }
    void TearDown() override {
        assets::setRoot(saved_);
        // With an error_code, remove_all reports a failed clean-up here instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // The temporary stream is closed at the end of the statement, so the text is on file before
    // the next lookup.
    void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    std::string saved_;
    fs::path dir_;
};

TEST_F(FontLookup, ResolvesAliasesFilesAndTheDefault) {
    // The contents are no font data, so resolve has to work from names and existing files without
    // loading anything.
    for (const char* f :
         {"fonts/Round.ttf", "fonts/Sketch.ttf", "fonts/Fallback.ttf", "fonts/InFonts.ttf", "Direct.ttf"})
        write(f, "not really a font");
    // The default line comes last, so neither the empty line nor the one without an equals sign
    // may end the reading early.
    write("fonts/aliases.txt",
          "# Font names the game asks for\n"
          "Arial Rounded MT Bold = Round.ttf\n"
          "   Arial=Round.ttf   # trailing comment\n"
          "\n"
          "DUSTY Muffin.ttf = Sketch.ttf\n"
          "Broken = missing.ttf\n"
          "Escape = ../../Direct.ttf\n"
          "no equals sign here\n"
          "default = Fallback.ttf\n");
    // "arial" has no line of its own and is found through "Arial", so case does not matter.
    // "../Direct.ttf" taken from fonts/ would reach a file that exists, so its fallback shows that
    // such names are refused and not just missing.
    struct Case {
        std::string name, expected;
    } cases[] = {
        {"Arial Rounded MT Bold", "fonts/Round.ttf"},
        {"Arial", "fonts/Round.ttf"},
        {"arial", "fonts/Round.ttf"},
        {"DUSTY Muffin.ttf", "fonts/Sketch.ttf"},
        {"Helvetica", "fonts/Fallback.ttf"},
        {"Broken", "fonts/Fallback.ttf"},         // alias to a missing file
        {"Escape", "fonts/Fallback.ttf"},         // alias leaving the asset folder
        {"Direct.ttf", "Direct.ttf"},             // a file in assets/
        {"InFonts.ttf", "fonts/InFonts.ttf"},     // a file in assets/fonts/
        {"../Direct.ttf", "fonts/Fallback.ttf"},  // never outside the assets
        {"/etc/hostname", "fonts/Fallback.ttf"},
        {"", "fonts/Fallback.ttf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fonts::resolve(c.name), path(c.expected)) << "font '" << c.name << "'";
}

// Lookups are cached: the table is read again when the asset reader is told files changed.
TEST_F(FontLookup, ReadsTheAliasTableAgainAfterARefresh) {
    write("fonts/A.ttf", "a");
    write("fonts/B.ttf", "b");
    write("fonts/aliases.txt", "default = A.ttf\n");
    // This lookup fills the cache: there is no alias for Arial yet, so the default answers.
    EXPECT_EQ(fonts::resolve("Arial"), path("fonts/A.ttf"));
    write("fonts/aliases.txt", "Arial = B.ttf\ndefault = A.ttf\n");
    EXPECT_EQ(fonts::resolve("Arial"), path("fonts/A.ttf"));  // not looked at again
    assets::refresh();
    EXPECT_EQ(fonts::resolve("Arial"), path("fonts/B.ttf"));
    // Without the table there is neither alias nor default, so an unknown name gives an empty
    // string, while a file in fonts/ is still found by its own name.
    fs::remove(dir_ / "fonts/aliases.txt");
    assets::refresh();
    EXPECT_EQ(fonts::resolve("Arial"), "");
    EXPECT_EQ(fonts::resolve("A.ttf"), path("fonts/A.ttf"));
}

// Here the name resolves, but the file cannot be loaded. renderText then returns null, and the
// label has to get by without a texture: size 0 by 0, and drawing it must still work.
TEST_F(FontLookup, WithoutAnyLoadableFontALabelIsEmptyButUsable) {
    write("fonts/Bad.ttf", "not a font");
    write("fonts/aliases.txt", "default = Bad.ttf\n");
    EXPECT_EQ(fonts::renderText("Hi", "Arial", 20, TextHAlignment::Left), nullptr);
    Label* l = Label::createWithSystemFont("Hi", "Arial", 20);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getContentSize(), (Size{0, 0}));
    SoftwareRenderer r(8, 8);
    r.beginFrame({8, 8}, {0, 0, 0, 255});
    l->draw(r, Affine{}, 255);
    // TearDown of this fixture does not drain the pool, so the test does it for its label.
    AutoreleasePool::instance().drain();
}

// One literal below is split after its FF byte because b is a hex digit and would be read as part
// of the escape.
TEST(Utf8, LengthCountsCodePoints) {
    struct Case {
        std::string text;
        size_t length;
    } cases[] = {
        {"", 0},
        {"Enter Your Name", 15},
        {"\xC3\xA9t\xC3\xA9", 3},         // été
        {"\xE6\x97\xA5\xE6\x9C\xAC", 2},  // two CJK letters
        {"\xF0\x9F\x98\x80!", 2},         // emoji + '!'
        {"a\xFF"
         "b",
         3},              // a stray byte counts as one
        {"\xC0\xAF", 2},  // overlong form: two bad bytes
    };
    for (const Case& c : cases) EXPECT_EQ(fonts::utf8Length(c.text), c.length) << c.text;
}

// --- labels with the bundled fonts -------------------------------------------------------

class BundledFonts : public ::testing::Test {
protected:
    void SetUp() override {
        // The root is saved before the first assertion: when SetUp fails, the test body is skipped
        // but TearDown still runs and restores it.
        saved_ = assets::root();
        ASSERT_TRUE(assets::locateDefault(""));
        ASSERT_FALSE(fonts::resolve("Arial").empty()) << "no bundled fonts in " << assets::root();
    }
    void TearDown() override {
        AutoreleasePool::instance().drain();
        assets::setRoot(saved_);
    }
    static Size sizeOf(const std::string& text, const std::string& font = "Arial", float size = 30) {
        return Label::createWithSystemFont(text, font, size)->getContentSize();
    }
    /// Line height by the font's own metrics.
    static float lineHeight(const std::string& font, float size) {
        std::ifstream in(fonts::resolve(font), std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        stbtt_fontinfo info;
        // stb_truetype keeps a pointer into data and makes no copy, so the buffer has to live
        // until the last use of info.
        EXPECT_TRUE(stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0)));
        int ascent, descent, gap;
        stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
        // Descent is normally negative, so subtracting it adds height: ascent 900, descent -200
        // and gap 50 at scale 0.02 give 1150 * 0.02 = 23. The scale maps the em square to size,
        // not the span from ascent to descent.
        return float(ascent - descent + gap) * stbtt_ScaleForMappingEmToPixels(&info, size);
    }
    std::string saved_;
};

TEST_F(BundledFonts, HeightIsTheFontsLineHeightPerLine) {
    for (float size : {20.0f, 30.0f, 50.0f}) {
        const float lh = lineHeight("Arial", size);
        EXPECT_EQ(sizeOf("Hello", "Arial", size).height, std::ceil(lh)) << size;
        // Lines are added up before rounding: at 34.5 each, three lines take ceil(103.5) = 104,
        // not 3 * 35 = 105.
        EXPECT_EQ(sizeOf("Hello\nWorld\n!", "Arial", size).height, std::ceil(3 * lh)) << size;
    }
    // With a usable font, empty text has no width but keeps the height of one line.
    const Size empty = sizeOf("");
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.height, std::ceil(lineHeight("Arial", 30)));
}

TEST_F(BundledFonts, SizeIsStableAndIndependentOfColourAndHistory) {
    const Size first = sizeOf("Enter Your Name");
    EXPECT_GT(first.width, 100);
    Label* l = Label::createWithSystemFont("Enter Your Name", "Arial", 30);
    l->setColor({255, 0, 0});
    l->setTextColor({0, 0, 255, 100});
    // The longer text in between forces a new layout, so getting the first size back shows that
    // nothing of it lingers.
    l->setString("something much longer than before");
    EXPECT_GT(l->getContentSize().width, first.width);
    l->setString("Enter Your Name");
    EXPECT_EQ(l->getContentSize(), first);
    l->setAlignment(TextHAlignment::Center);
    EXPECT_EQ(l->getContentSize(), first);
    EXPECT_EQ(sizeOf("Enter Your Name"), first);
    // Double the font size should come close to double the width; 1.8 leaves room for rounding.
    EXPECT_GT(sizeOf("Enter Your Name", "Arial", 60).width, first.width * 1.8f);
}

TEST_F(BundledFonts, UnknownSystemFontsFallBackToTheDefaultFont) {
    const std::string text = "Current Balance is:";
    const std::string defaultFile = fonts::resolve("No Such Font At All");
    ASSERT_FALSE(defaultFile.empty());
    // The default font's file name is used as a font name in turn, so the test does not depend on
    // which font is bundled.
    const std::string defaultName = fs::path(defaultFile).filename().string();
    EXPECT_EQ(sizeOf(text, "Helvetica Neue Ultra"), sizeOf(text, defaultName));
    // A name with its own alias is not the default font.
    EXPECT_NE(fonts::resolve("DUSTY Muffin.ttf"), defaultFile);
    // Different measurements show that the aliased file is really used for layout and not only
    // resolved.
    EXPECT_NE(sizeOf(text, "DUSTY Muffin.ttf", 50), sizeOf(text, defaultName, 50));
    EXPECT_EQ(Label::createWithTTF(text, "DUSTY Muffin.ttf", 50)->getContentSize(),
              sizeOf(text, "DUSTY Muffin.ttf", 50));
}

TEST_F(BundledFonts, KerningTightensPairsThatTheFontKerns) {
    // Find a pair the font kerns by at least a pixel at this size.
    std::ifstream in(fonts::resolve("Arial"), std::ios::binary);
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    ASSERT_TRUE(stbtt_InitFont(&info, data.data(), 0));
    const float size = 100, scale = stbtt_ScaleForMappingEmToPixels(&info, size);
    std::string pair;
    for (const char* p : {"AV", "To", "Ta", "Yo", "VA", "LT", "Te", "Wa", "AT", "yo"}) {
        int k = stbtt_GetGlyphKernAdvance(&info, stbtt_FindGlyphIndex(&info, p[0]),
                                          stbtt_FindGlyphIndex(&info, p[1]));
        // The kerning value is in font units and negative when letters move closer: -40 at scale
        // 0.05 is -2 pixels and qualifies, -20 is -1 and does not. The 1.5 pixels stay well above
        // the 0.5 asked for at the end, so rounding cannot hide the effect.
        if (k * scale <= -1.5f) {
            pair = p;
            break;
        }
    }
    ASSERT_FALSE(pair.empty()) << "the bundled font kerns none of the usual pairs";
    // Letters measured one at a time have no neighbour to be kerned against, so their sum is the
    // width without kerning.
    const float apart =
        sizeOf(pair.substr(0, 1), "Arial", size).width + sizeOf(pair.substr(1), "Arial", size).width;
    EXPECT_LT(sizeOf(pair, "Arial", size).width, apart - 0.5f) << pair;
}

TEST_F(BundledFonts, Utf8TextIsLaidOutByCodePoint) {
    // "é" is one letter as wide as "e", not two replacement glyphs.
    EXPECT_EQ(sizeOf("\xC3\xA9"), sizeOf("e"));
    // The accented word has five bytes but four letters; laid out by bytes it would not match.
    EXPECT_EQ(sizeOf("caf\xC3\xA9"), sizeOf("cafe"));
    // Broken sequences do not stop the rest of the line.
    EXPECT_GT(sizeOf("ab\xFF\xFE"
                     "cd")
                  .width,
              sizeOf("abcd").width - 1);
}

/// Columns [first, last] holding glyph pixels in rows [y0, y1) of a text texture.
std::pair<int, int> inkColumns(const Texture* t, int y0, int y1) {
    // Rows without ink leave first at the width and last at -1, so first > last tells the caller
    // that nothing was found.
    int first = t->width(), last = -1;
    // Pixels take four bytes with alpha at offset 3: in a texture 10 wide, column 2 of row 1 is
    // read at (10 + 2) * 4 + 3 = 51. The limit of 64 ignores faint edges.
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < t->width(); ++x)
            if (t->pixels()[(size_t(y) * size_t(t->width()) + size_t(x)) * 4 + 3] > 64) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

TEST_F(BundledFonts, LinesAreAlignedInsideTheBox) {
    // The wide first line sets the width of the box, so only the short second line has room to
    // move.
    const std::string text = "WWWWWWWW\nii";
    struct Case {
        TextHAlignment align;
        const char* name;
    } cases[] = {
        {TextHAlignment::Left, "left"}, {TextHAlignment::Center, "center"}, {TextHAlignment::Right, "right"}};
    for (const Case& c : cases) {
        Texture* t = fonts::renderText(text, "Arial", 40, c.align);
        ASSERT_NE(t, nullptr);
        for (size_t i = 0; i < t->pixels().size(); i += 4) {
            ASSERT_EQ(t->pixels()[i], 255);  // white glyphs, coverage in alpha
            ASSERT_EQ(t->pixels()[i + 2], 255);
        }
        // Both lines are equally high, so the second one lies in the lower half.
        const int w = t->width(), half = t->height() / 2;
        const auto [first, last] = inkColumns(t, half, t->height());
        ASSERT_LE(first, last) << c.name;
        // last is inclusive, hence the + 1: ink in columns 10 to 19 has its middle at 15.
        const float mid = (first + last + 1) * 0.5f;
        if (c.align == TextHAlignment::Left) {
            EXPECT_LT(first, w / 8) << c.name;
        } else if (c.align == TextHAlignment::Center) {
            EXPECT_NEAR(mid, w * 0.5f, 3) << c.name;
        } else {
            EXPECT_GT(last, w - w / 8) << c.name;
        }
    }
}

TEST_F(BundledFonts, GlyphsAreTintedByTheLabelColourWhenDrawn) {
    Label* l = Label::createWithSystemFont("HH", "Arial", 40);
    // With the anchor at the corner the label starts at the origin and fills a frame of its own
    // size; a centred anchor would push part of it outside.
    l->setAnchorPoint({0, 0});
    const Size cs = l->getContentSize();
    SoftwareRenderer r(int(cs.width), int(cs.height));
    const auto drawn = [&](Color4B& brightest) {
        r.beginFrame(cs, {0, 0, 0, 255});
        l->draw(r, l->nodeToParentTransform(), 255);
        // Glyph edges are only partly covered and come out darker, so the highest value of each
        // channel stands for the text colour.
        brightest = {0, 0, 0, 0};
        for (size_t i = 0; i < r.pixels().size(); i += 4) {
            brightest.r = std::max(brightest.r, r.pixels()[i]);
            brightest.g = std::max(brightest.g, r.pixels()[i + 1]);
            brightest.b = std::max(brightest.b, r.pixels()[i + 2]);
        }
    };
    Color4B c;
    l->setColor({255, 0, 0});
    drawn(c);
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 0);
    EXPECT_EQ(c.b, 0);
    l->setTextColor({0, 0, 255, 128});
    drawn(c);
    EXPECT_EQ(c.r, 0);
    // Blue 255 at alpha 128 over black gives 255 * 128 / 255 = 128; the 1 allows for rounding.
    EXPECT_NEAR(c.b, 128, 1);
    // setTextColor also replaces the colour given to setColor, and getColor returns it without
    // alpha.
    EXPECT_EQ(l->getColor(), (Color3B{0, 0, 255}));
}

}  // namespace

namespace {
// A text wider than its label's maximum is drawn smaller, whole and in proportion; a text that
// fits is left at its size; taking the limit away gives the full size back.
TEST_F(BundledFonts, MaxWidthShrinksOnlyWhatDoesNotFit) {
    Label* l = Label::createWithSystemFont("Please Take Your Receipt!", "Arial", 30);
    ASSERT_NE(l, nullptr);
    const Size full = l->getContentSize();
    ASSERT_GT(full.width, 100);
    l->setMaxWidth(full.width + 1);
    EXPECT_EQ(l->getContentSize().width, full.width);
    EXPECT_EQ(l->getFitScale(), 1.0f);
    l->setMaxWidth(100);
    EXPECT_FLOAT_EQ(l->getContentSize().width, 100);
    // Both sides shrink by the same factor: a text of 400 by 36 limited to 100 is scaled by 0.25
    // to 100 by 9.
    EXPECT_FLOAT_EQ(l->getContentSize().height, full.height * 100 / full.width);
    EXPECT_FLOAT_EQ(l->getFitScale(), 100 / full.width);
    // The limit outlasts a change of text, but the scale is worked out anew, so a short text
    // returns to 1.
    l->setString("Hi");
    EXPECT_LT(l->getContentSize().width, 100);
    EXPECT_EQ(l->getFitScale(), 1.0f);
    l->setString("Please Take Your Receipt!");
    // Zero means no limit; with 100 still set, the long text would be shrunk again.
    l->setMaxWidth(0);
    EXPECT_EQ(l->getContentSize().width, full.width);
}
}  // namespace
