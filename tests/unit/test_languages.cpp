// SPDX-License-Identifier: MIT
// The asset reader's search path, the .mo reader, language matching and money per language.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Language.h"
#include "app/Money.h"
#include "engine/assets.h"
#include "engine/catalog.h"
#include "engine/label.h"
#include "engine/ref.h"
#include "engine/text_shaper.h"
#include "engine/texture.h"
#include "platform/posix/system_language.h"

namespace {

namespace fs = std::filesystem;
using namespace eng;

// Checks how the game picks its files, words and money signs for a chosen language and currency.
// The asset root and its layers are shared by the whole process, so tests that change them save
// the root first, then clear the layers or put the root back at the end. The search path tests use
// a small temporary folder, while the picture and label tests find the game's real assets.
// Catalogue tests compile a PO text and feed its bytes to the reader. Language tests turn a tag
// into an index, and that index, with the region, is what the currency and money functions are
// asked about.
class SearchPath : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = assets::root();
        // The process id keeps test programs running at the same time out of each other's folder.
        // Tests within one process reuse the same path, which works because TearDown removes it.
        dir_ = fs::temp_directory_path() / ("tavrin_search_" + std::to_string(::getpid()));
        // write() creates no folders, so both layer folders must exist before a test writes into
        // them.
        fs::create_directories(dir_ / "lang/es");
        fs::create_directories(dir_ / "currency/EUR");
        assets::setRoot(dir_.string());
    }
    void TearDown() override {
        // The layers go first, so that none of this test's folders is searched under the restored
        // root.
        assets::setLayers({});
        assets::setRoot(saved_);
        // With an error code, a failed removal does not throw out of TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void write(const std::string& name, const std::string& text) {
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before the next read. Binary mode keeps the bytes as given. A missing parent folder
        // makes the write fail without a message.
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    std::string read(const std::string& name) { return assets::readText(name); }
    fs::path dir_;
    std::string saved_;
};

// Each copy of a name holds a different text, so the text that comes back tells which folder
// supplied it.
TEST_F(SearchPath, LanguageThenCurrencyThenBase) {
    write("PLAY.png", "base");
    write("note.png", "base note");
    write("plain.txt", "plain");
    write("lang/es/PLAY.png", "es");
    write("currency/EUR/note.png", "euro note");
    write("lang/es/note.png", "es note");  // a language's own picture wins over the currency's
    // No layer is set yet, so the copy in lang/es is not looked at although it exists.
    EXPECT_EQ(read("PLAY.png"), "base");
    // PLAY.png has just been looked up in the base. Setting layers must drop that remembered
    // answer, or the next read would still give "base".
    assets::setLayers({"lang/es", "currency/EUR"});
    EXPECT_EQ(read("PLAY.png"), "es");
    EXPECT_EQ(read("note.png"), "es note");
    EXPECT_EQ(read("plain.txt"), "plain");
    EXPECT_EQ(assets::fullPath("PLAY.png"), (dir_ / "lang/es/PLAY.png").string());
    // Without the language layer the currency's note comes through, which shows that it was hidden
    // before and not ignored.
    assets::setLayers({"currency/EUR"});
    EXPECT_EQ(read("note.png"), "euro note");
    EXPECT_EQ(read("missing.png"), "");
    // A name that climbs out of the root gives an empty path, the same answer as a file that is
    // not found.
    EXPECT_EQ(assets::fullPath("../x"), "");
}

TEST_F(SearchPath, LookupsAreCachedUntilRefreshAndLayersRefused) {
    // This lookup has to come before the file is written, because it plants the miss that the
    // later check relies on.
    EXPECT_EQ(assets::fullPath("late.png"), "");
    write("late.png", "x");
    EXPECT_EQ(assets::fullPath("late.png"), "");  // the miss is remembered
    // Only growth of the counter is required, not a particular step.
    const unsigned before = assets::generation();
    assets::refresh();
    EXPECT_GT(assets::generation(), before);
    EXPECT_EQ(read("late.png"), "x");
    // One layer climbs out of the root and the other is absolute. Both are dropped, which leaves
    // an empty list.
    assets::setLayers({"../outside", "/abs"});
    EXPECT_TRUE(assets::reader().layers().empty());
}

TEST_F(SearchPath, ReadsTheWholeFileOrItsStart) {
    std::string big(200000, 'a');
    // A different last byte shows that the end of the file really arrived, and not just a buffer
    // of the right size.
    big[199999] = 'z';
    write("big.bin", big);
    std::vector<uint8_t> out;
    ASSERT_TRUE(assets::read("big.bin", out));
    ASSERT_EQ(out.size(), big.size());
    EXPECT_EQ(out.back(), 'z');
    // The vector still holds 200000 bytes here, so a limited read must also shrink it to 10.
    ASSERT_TRUE(assets::read("big.bin", out, 10));
    EXPECT_EQ(out.size(), 10u);
    write("empty.bin", "");
    // An empty file counts as read and empties the vector, while a missing file returns false. The
    // return value is what tells the two apart.
    EXPECT_TRUE(assets::read("empty.bin", out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(assets::read("none.bin", out));
}

// --- what each language and currency sees --------------------------------------------------

// The size of a PNG from its header (0 x 0 when it is none).
std::pair<int, int> pngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A PNG starts with an 8-byte signature, then the length and type of its first chunk, 4 bytes
    // each. Width and height follow at bytes 16 and 20, so 24 bytes are enough.
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    // A file shorter than 24 bytes, or one that did not open, leaves the stream failed and gives 0
    // x 0. Of the signature only the three letters are compared.
    if (!in || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
    auto be = [&](int at) {
        // PNG stores numbers with the highest byte first: the bytes 0, 0, 3, 0 give 3 << 8 = 768.
        return int(h[at]) << 24 | int(h[at + 1]) << 16 | int(h[at + 2]) << 8 | int(h[at + 3]);
    };
    return {be(16), be(20)};
}

// Gives the folder relative to the asset root: "<root>/lang/es/a.png" becomes "lang/es". A file
// directly in the root and an empty path both give "", and a path outside the root keeps its full
// folder.
std::string folderOf(const std::string& path) {
    const std::string root = assets::root() + "/";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    const std::string rel = path.rfind(root, 0) == 0 ? path.substr(root.size()) : path;
    const size_t slash = rel.rfind('/');
    return slash == std::string::npos ? "" : rel.substr(0, slash);
}

// For every language and currency the game offers, where the pictures with words and those
// with money are read from: a language's words from its folder (the same pictures in every
// language), each currency's money with its own sign (its notes, or a money layer of the
// picture's size over the language's picture); the dollar currencies show the base money.
TEST(WhatEachChoiceShows, WordsFromTheLanguageAndMoneyInTheCurrency) {
    const std::string saved = assets::root();
    // All checks below read the real pictures, so the test stops here when they cannot be found.
    ASSERT_TRUE(assets::locateDefault(""));
    const fs::path root = assets::root();
    // Pictures drawn with a money sign ("$" in the base).
    const char* money[] = {"Default1.png",
                           "mainscreen_title.png",
                           "mainscreen_title_1.png",
                           "mainscreen_title_2.png",
                           "main_Screen_atm.png",
                           "Level_1.png",
                           "Level_2.png",
                           "level_3_atm.png",
                           "2_recipt.png",
                           "doller_1.png",
                           "doller_2.png",
                           "doller_3.png",
                           "doller_4.png",
                           "Doller_note_1.png",
                           "Doller_note_5.png",
                           "notice_1.png"};
    // For these codes the loop demands that no money layer exists. A currency missing from this
    // list must bring its own notes or layers for every picture in `money`.
    const std::vector<std::string> dollars = {"USD", "MXN", "ARS", "COP", "CAD"};
    // Every picture with words of any language, and some that must have them (the bank's name).
    std::vector<std::string> worded = {"level_3_atm.png", "2_recipt.png", "ATM_Card.png", "Default1.png",
                                       "main_Screen_atm.png"};
    // Collects each PNG name found in any language folder once. A picture translated for one
    // language is thereby required of every other language except English, which has no folder in
    // this search.
    for (const lang::Language& l : lang::all())
        if (std::string(l.tag) != "en" && fs::is_directory(root / "lang" / l.tag))
            for (const auto& e : fs::directory_iterator(root / "lang" / l.tag))
                if (e.path().extension() == ".png" &&
                    std::find(worded.begin(), worded.end(), e.path().filename().string()) == worded.end())
                    worded.push_back(e.path().filename().string());
    // The list starts with five names, so this fails when the language folders were not found or
    // are nearly empty, instead of letting the loops pass with little to check.
    EXPECT_GT(worded.size(), 20u);
    for (const lang::Language& l : lang::all()) {
        const std::string tag = l.tag;
        for (const std::string& code : lang::currencies()) {
            std::vector<std::string> layers;
            // The language goes in front of the currency because the first layer that has the file
            // wins. For English the currency is the only layer.
            if (tag != "en") layers.push_back("lang/" + tag);
            layers.push_back("currency/" + code);
            assets::setLayers(layers);
            const std::string what = tag + " " + code + ": ";
            if (tag != "en") {
                for (const std::string& name : worded)
                    EXPECT_EQ(folderOf(assets::fullPath(name)), "lang/" + tag) << what << name;
            }
            const bool dollar = std::find(dollars.begin(), dollars.end(), code) != dollars.end();
            // Read right to left the receipt is drawn mirrored, its money at the other end: a
            // layer of its own for every currency with a sign of its own (the dollars: none).
            const std::string mirrored = assets::fullPath("money/rtl/2_recipt.png");
            if (l.rightToLeft && !dollar) {
                EXPECT_EQ(folderOf(mirrored), "currency/" + code + "/money/rtl") << what;
                // Two missing files would compare equal as 0 x 0. The folder check just before is
                // what proves that the layer exists.
                EXPECT_EQ(pngSize(mirrored), pngSize(assets::fullPath("2_recipt.png"))) << what;
            } else if (dollar) {
                EXPECT_EQ(mirrored, "") << what;
            }
            for (const char* name : money) {
                const std::string picture = assets::fullPath(name);
                ASSERT_FALSE(picture.empty()) << what << name;
                const std::string layer = assets::fullPath(std::string("money/") + name);
                if (dollar) {
                    EXPECT_EQ(layer, "") << what << name;
                    continue;
                }
                // A currency can serve a picture in two ways: it replaces the whole file, or it
                // leaves the picture to the language or base and adds a layer from its money
                // folder. Only the second way needs matching sizes, as the layer lies over the
                // picture.
                const bool own = folderOf(picture) == "currency/" + code;
                EXPECT_TRUE(own || folderOf(layer) == "currency/" + code + "/money") << what << name;
                if (!own) {
                    EXPECT_EQ(pngSize(layer), pngSize(picture)) << what << name;
                }
            }
        }
    }
    assets::setLayers({});
    assets::setRoot(saved);
}

// --- catalogue ----------------------------------------------------------------------------

// A .mo made by msgfmt from a small PO text (msgfmt is a build tool of the project).
std::vector<uint8_t> compile(const std::string& po) {
    const fs::path dir = fs::temp_directory_path() / ("tavrin_mo_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The file is closed at the end of this statement, before msgfmt opens it. A named stream
    // still open could leave part of the text unwritten.
    std::ofstream(dir / "t.po") << po;
    // The single quotes keep a temporary path with spaces in one piece for the shell.
    const std::string cmd = "msgfmt -o '" + (dir / "t.mo").string() + "' '" + (dir / "t.po").string() + "'";
    // A failure is recorded but does not stop the function. Without an output file the result is
    // an empty vector, which Catalog::load refuses.
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(dir / "t.mo", std::ios::binary);
    // The extra parentheses keep this from being read as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove_all(dir);
    return bytes;
}

// The entry with the empty msgid is the catalogue's header, where the language and the plural rule
// stand. "Yes" appears twice and is told apart only by its context, and one entry is left without
// a translation on purpose.
const char* kRussian =
    "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Language: ru\\n\"\n"
    "\"Plural-Forms: nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || "
    "n%100>=20) ? 1 : 2);\\n\"\n\n"
    "msgid \"Yes\"\nmsgstr \"Да\"\n\n"
    "msgctxt \"dialog\"\nmsgid \"Yes\"\nmsgstr \"Конечно\"\n\n"
    "msgid \"Untranslated\"\nmsgstr \"\"\n\n"
    "msgid \"%d rouble\"\nmsgid_plural \"%d roubles\"\nmsgstr[0] \"%d рубль\"\nmsgstr[1] \"%d рубля\"\n"
    "msgstr[2] \"%d рублей\"\n";

TEST(Catalog, ReadsMessagesContextsAndPluralForms) {
    Catalog c;
    ASSERT_TRUE(c.load(compile(kRussian)));
    EXPECT_EQ(c.get("Yes"), "Да");
    EXPECT_EQ(c.get("Yes", "dialog"), "Конечно");
    // An entry without a translation behaves like an unknown one: the caller gets the msgid back,
    // not an empty text.
    EXPECT_EQ(c.get("Untranslated"), "Untranslated");
    EXPECT_EQ(c.get("Not there"), "Not there");
    EXPECT_EQ(c.header("Language"), "ru");
    // The counts probe the edges of the rule. 21 ends in 1 and 21 % 100 is not 11, so it takes
    // form 0, while 11 takes form 2. 22 takes form 1 because 22 % 100 is at least 20, but 12 falls
    // through to form 2.
    const struct {
        long long n;
        const char* form;
    } cases[] = {{1, "%d рубль"},   {2, "%d рубля"},  {4, "%d рубля"},  {5, "%d рублей"},   {11, "%d рублей"},
                 {12, "%d рублей"}, {21, "%d рубль"}, {22, "%d рубля"}, {100, "%d рублей"}, {0, "%d рублей"}};
    // The form comes back with %d still in it; putting the number in is left to the caller.
    for (const auto& k : cases) EXPECT_EQ(c.getPlural("%d rouble", "%d roubles", k.n), k.form) << k.n;
}

TEST(Catalog, RefusesBytesThatAreNoCatalogue) {
    Catalog c;
    std::vector<uint8_t> good = compile(kRussian);
    EXPECT_FALSE(c.load({}));
    // Twenty bytes end inside the seven 4-byte words of a .mo header, so the file is cut before
    // its tables can be located.
    EXPECT_FALSE(c.load(std::vector<uint8_t>(good.begin(), good.begin() + 20)));
    std::vector<uint8_t> bad = good;
    bad[0] ^= 0xff;  // magic
    EXPECT_FALSE(c.load(bad));
    bad = good;
    // Bytes 12 to 15 hold the offset of the table of original strings. In a little-endian file
    // this makes it at least 16777215, far beyond these few bytes.
    bad[12] = 0xff, bad[13] = 0xff, bad[14] = 0xff;  // table offset past the end
    EXPECT_FALSE(c.load(bad));
    // After the refused loads the catalogue still answers, giving each msgid back as its own
    // translation.
    EXPECT_TRUE(c.empty());
    EXPECT_EQ(c.get("Yes"), "Yes");
}

TEST(Catalog, PluralExpressions) {
    // A value of -1 marks an expression that cannot be used: a remainder by zero, a missing
    // operand, an open bracket or text after the end. In the six-form rule 103 gives 103 % 100 = 3
    // and so form 3, 111 gives 11 and form 4, and 100 gives 0, which fails both ranges and ends at
    // form 5.
    const struct {
        const char* expr;
        long long n, value;
    } cases[] = {
        {"n != 1", 1, 0},
        {"n != 1", 2, 1},
        {"n>1", 1, 0},
        {"0", 7, 0},
        {"n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5", 0, 0},
        {"n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5", 103, 3},
        {"n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5", 111, 4},
        {"n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5", 100, 5},
        {"!(n == 1)", 1, 0},
        {"n % 0", 1, -1},
        {"n +", 1, -1},
        {"(n", 1, -1},
        {"n == 1 ? 0 : 1 extra", 1, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(evalPluralExpression(c.expr, c.n), c.value) << c.expr << " n=" << c.n;
}

// --- choosing ------------------------------------------------------------------------------

TEST(Languages, MatchBcp47TagsWithFallbacks) {
    // Case, "-" or "_", and anything from "." or "@" on make no difference, and the region comes
    // back in capitals: "ES_mx.UTF-8" gives es and MX. An exact entry such as en-XA goes before
    // its plain language. Chinese for Taiwan or in traditional script matches nothing, as the only
    // Chinese here is zh-Hans. An empty part or a non-ASCII byte refuses the whole tag.
    const struct {
        const char* tag;
        const char* language;  // null: none
        const char* region;
    } cases[] = {
        {"es", "es", ""},
        {"es-MX", "es", "MX"},
        {"ES_mx.UTF-8", "es", "MX"},
        {"pt-BR", "pt-BR", "BR"},
        {"pt", "pt-BR", ""},
        {"pt-PT", "pt-BR", "PT"},
        {"zh", "zh-Hans", ""},
        {"zh-Hans", "zh-Hans", ""},
        {"zh-CN", "zh-Hans", "CN"},
        {"zh-Hans-SG", "zh-Hans", "SG"},
        {"zh-TW", nullptr, ""},
        {"zh-Hant", nullptr, ""},
        {"ar", "ar", ""},
        {"ar-SA", "ar", "SA"},
        {"de-AT", "de", "AT"},
        {"fr_CA.UTF-8@euro", "fr", "CA"},
        {"en-XA", "en-XA", "XA"},
        {"en-GB", "en", "GB"},
        {"ru-RU", "ru", "RU"},
        {"hi-IN", "hi", "IN"},
        {"es-419", "es", "419"},
        {"ja", nullptr, ""},
        {"", nullptr, ""},
        {"C", nullptr, ""},
        {"e", nullptr, ""},
        {"es--MX", nullptr, ""},
        {"es-M\xc3\xa9", nullptr, ""},
    };
    for (const auto& c : cases) {
        // The question mark shows whether match() wrote the region, since a tag without one must
        // set it to an empty string.
        std::string region = "?";
        const int i = lang::match(c.tag, &region);
        if (!c.language) {
            EXPECT_EQ(i, -1) << c.tag;
            continue;
        }
        // The index is used right after this, and -1 turned into size_t would reach far outside
        // the list.
        ASSERT_GE(i, 0) << c.tag;
        EXPECT_STREQ(lang::all()[size_t(i)].tag, c.language) << c.tag;
        EXPECT_EQ(region, c.region) << c.tag;
    }
}

TEST(Languages, UsualCurrencyOfLanguageAndRegion) {
    // The region decides when it has a currency here, otherwise the language does: "es-MX" gives
    // MXN, but "es" and "es-419" both give EUR. "en-GB" matches plain English, and still its
    // region leads to GBP.
    const struct {
        const char* tag;
        const char* currency;
    } cases[] = {{"en", "USD"},    {"es", "EUR"},    {"es-MX", "MXN"}, {"fr", "EUR"}, {"de-CH", "CHF"},
                 {"pt-BR", "BRL"}, {"ru", "RUB"},    {"hi", "INR"},    {"zh", "CNY"}, {"ar", "EGP"},
                 {"ar-SA", "SAR"}, {"en-GB", "GBP"}, {"es-419", "EUR"}};
    for (const auto& c : cases) {
        std::string region;
        const int i = lang::match(c.tag, &region);
        EXPECT_EQ(lang::defaultCurrency(i, region), c.currency) << c.tag;
    }
}

TEST(Languages, EveryLanguageHasItsOwnNameAndAnId) {
    std::vector<int> ids;
    for (const lang::Language& l : lang::all()) {
        EXPECT_NE(std::string(l.name), "") << l.tag;
        // Each id is compared with those before it and added afterwards, so every pair is checked
        // once and no id meets itself.
        for (int id : ids) EXPECT_NE(id, l.storeId) << l.tag;
        ids.push_back(l.storeId);
    }
    EXPECT_STREQ(lang::all()[0].tag, "en");
}

// --- money -----------------------------------------------------------------------------------

int indexOf(const char* tag) { return lang::match(tag); }

TEST(Money, NumbersAndAmountsAsEachLanguageWritesThem) {
    // The language sets digits, grouping and the side of the sign; the sign itself depends on
    // both, as USD is "$" in English and "US$" in Spanish. Hindi groups three digits and then
    // twos, so 1234567 becomes 12,34,567. The spaces are no-break ones, narrow between French
    // digit groups, and the Arabic amount ends in a right-to-left mark.
    const struct {
        const char* tag;
        const char* currency;
        long long n;
        const char* number;
        const char* amount;
    } cases[] = {
        {"en", "USD", 2500, "2500", "$2500"},  // the game's own English form
        {"en", "USD", -5, "-5", "$-5"},
        {"en", "EUR", 70, "70", "\u20ac70"},
        {"de", "EUR", 2500, "2.500", "2.500\u00a0\u20ac"},
        {"es", "EUR", 2500, "2500", "2500\u00a0\u20ac"},  // Spanish groups from five digits on
        {"es", "EUR", 12500, "12.500", "12.500\u00a0\u20ac"},
        {"es", "USD", 100, "100", "100\u00a0US$"},
        {"fr", "EUR", 2500, "2\u202f500", "2\u202f500\u00a0\u20ac"},
        {"ru", "RUB", 2500, "2\u00a0500", "2\u00a0500\u00a0\u20bd"},
        {"pt-BR", "BRL", 2500, "2.500", "R$\u00a02.500"},
        {"hi", "INR", 2500, "2,500", "\u20b92,500"},
        {"hi", "INR", 1234567, "12,34,567", "\u20b912,34,567"},
        {"zh-Hans", "CNY", 2500, "2,500", "\u00a52,500"},
        {"ar", "EGP", 2500, "\u0662\u066c\u0665\u0660\u0660",
         "\u0662\u066c\u0665\u0660\u0660\u00a0\u062c.\u0645.\u200f"},
        {"de", "EUR", 999, "999", "999\u00a0\u20ac"},
        {"de", "EUR", -2500, "-2.500", "-2.500\u00a0\u20ac"},
    };
    for (const auto& c : cases) {
        const int i = indexOf(c.tag);
        EXPECT_EQ(money::number(c.n, i), c.number) << c.tag << " " << c.n;
        EXPECT_EQ(money::amount(c.n, i, c.currency), c.amount) << c.tag << " " << c.currency << " " << c.n;
    }
}

}  // namespace

namespace {

// --- labels in other scripts -------------------------------------------------------------------

struct LineShaper : eng::text::Shaper {
    // Each text handed to the shaper, in call order. Its length also sets the width of the next
    // picture.
    std::vector<std::string> asked;
    eng::Texture* render(const std::string& utf8, const std::string&, float, eng::Color3B, bool) override {
        asked.push_back(utf8);
        // The text was added just before, so the first call gives 30 and the second 40.
        const int w = 10 * int(asked.size()) + 20;  // lines of different widths
        // Four bytes of 255 for each pixel make an opaque white picture, 16 high.
        return eng::Texture::createWithPixels(w, 16, std::vector<uint8_t>(size_t(w) * 16 * 4, 255));
    }
};

// Arabic, Devanagari and the like are drawn by the platform's shaper (joined, right to left),
// line by line, the lines stacked; Latin text keeps the labels' own renderer.
TEST(ShapedLabels, OtherScriptsGoThroughTheShaperLineByLine) {
    const std::string saved = eng::assets::root();
    ASSERT_TRUE(eng::assets::locateDefault(""));
    auto owned = std::make_unique<LineShaper>();
    // The reference is taken before ownership moves to the engine. It must not be used once the
    // shaper is replaced at the end.
    LineShaper& shaper = *owned;
    eng::text::setShaper(std::move(owned));
    const std::string arabic =
        "\xd8\xae\xd8\xb0 \xd8\xa8\xd8\xb7\xd8\xa7\xd9\x82\xd8\xaa\xd9\x83";  // خذ بطاقتك
    // The same line twice shows that the text is split at the line break and that a repeated line
    // is still asked for again.
    eng::Label* l = eng::Label::createWithSystemFont(arabic + "\n" + arabic, "Arial", 30);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(shaper.asked, (std::vector<std::string>{arabic, arabic}));
    EXPECT_EQ(l->getContentSize().width, 40);  // the wider line
    // Two lines of 16, one under the other.
    EXPECT_EQ(l->getContentSize().height, 32);
    // Half of the natural width of 40, so the label has to give way.
    l->setMaxWidth(20);
    EXPECT_FLOAT_EQ(l->getContentSize().width, 20);
    // Emptied so that the next check sees only what the Latin label asks for.
    shaper.asked.clear();
    eng::Label* latin = eng::Label::createWithSystemFont("Please Take Your Card!", "Arial", 30);
    ASSERT_NE(latin, nullptr);
    EXPECT_TRUE(shaper.asked.empty());
    // The shaper goes before the pool is drained and the root is put back, so later tests get
    // neither the fake shaper nor this test's labels.
    eng::text::setShaper(nullptr);
    eng::AutoreleasePool::instance().drain();
    eng::assets::setRoot(saved);
}

}  // namespace

namespace {

// The desktop's languages from the session: LANGUAGE's list (unless the locale is C), then the
// first of LC_ALL, LC_MESSAGES, LANG.
TEST(SystemLanguages, FromTheEnvironmentAsGettextReadsIt) {
    // The order must match that of `values` in the loop below, as both are read with the same
    // index.
    const char* names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    // Copies are kept because the pointers from getenv may no longer hold once setenv changes the
    // environment.
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* n : names)
        if (const char* v = std::getenv(n)) saved.emplace_back(n, v);
    // Null means the variable is unset, "" that it is set but empty. An empty LC_ALL is passed
    // over for LC_MESSAGES, and the empty entry in "ar::zh_CN" is skipped. C and POSIX are no
    // languages, so they give an empty list.
    const struct {
        const char *language, *lcAll, *lcMessages, *lang;
        std::vector<std::string> want;
    } cases[] = {
        {"es_MX:fr", nullptr, nullptr, "de_DE.UTF-8", {"es_MX", "fr", "de_DE.UTF-8"}},
        {"es_MX:fr", nullptr, nullptr, "C.UTF-8", {}},  // gettext ignores LANGUAGE under C
        {nullptr, "pt_BR.UTF-8", "ru_RU", "de_DE", {"pt_BR.UTF-8"}},
        {nullptr, "", "ru_RU", "de_DE", {"ru_RU"}},
        {nullptr, nullptr, nullptr, "POSIX", {}},
        {"ar::zh_CN", nullptr, nullptr, "en_US", {"ar", "zh_CN", "en_US"}},
    };
    for (const auto& c : cases) {
        const char* values[] = {c.language, c.lcAll, c.lcMessages, c.lang};
        // All four variables are set or removed for each case, so neither the session nor the case
        // before shows through.
        for (int i = 0; i < 4; ++i) {
            if (values[i])
                ::setenv(names[i], values[i], 1);
            else
                ::unsetenv(names[i]);
        }
        // Only LANGUAGE needs the null check before printing, as LANG has a value in each case.
        EXPECT_EQ(posix::systemLanguages(), c.want) << (c.language ? c.language : "") << " / " << c.lang;
    }
    // All are removed first, because those that were unset at the start are not in `saved` and
    // must end up unset again.
    for (const char* n : names) ::unsetenv(n);
    for (const auto& [n, v] : saved) ::setenv(n.c_str(), v.c_str(), 1);
    // --lang is the one language of its run; without it the desktop asks the system, headless not.
    EXPECT_EQ(posix::languageChoice("es", true).tags, std::vector<std::string>{"es"});
    EXPECT_TRUE(posix::languageChoice("es", true).forced);
    // The session's variables are back in place by now, and still no language is reported, because
    // the second argument is false.
    EXPECT_TRUE(posix::languageChoice("", false).tags.empty());
}

}  // namespace
