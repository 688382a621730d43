// SPDX-License-Identifier: MIT
// The single-line text box: taps, typing through the director, limits, delegate order.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/label.h"
#include "engine/sprite.h"
#include "engine/text_shaper.h"
#include "engine/textbox.h"
#include "engine/texture.h"
#include "engine_fixture.h"
#include "platform/text/ft_shaper.h"

namespace {

using namespace eng;

// Runs a text box inside a live layer and checks what it stores, draws and reports. Input arrives
// either through the director's queues, which take effect in the next frame, or straight through
// the box's own editing calls. Three witnesses are compared with the expected results: the
// recorded delegate calls, the on and off messages to the keyboard switch, and the box's children,
// where a label or a shaper's picture shows the text. Later tests swap in a fake shaper to see
// what is handed over, and the last one measures the real shaper's time and memory.
struct Recorder : TextBoxDelegate {
    std::vector<std::string> calls;
    void editBoxEditingDidBegin(TextBox*) override { calls.push_back("begin"); }
    void editBoxEditingDidEnd(TextBox*) override { calls.push_back("end"); }
    void editBoxTextChanged(TextBox*, const std::string& text) override {
        calls.push_back("changed:" + text);
    }
    void editBoxReturn(TextBox*) override { calls.push_back("return"); }
};

// A global, so the handler set in SetUp can reach it without a capture. It outlives each test,
// which is why SetUp empties it.
std::vector<bool> gKeyboard;  // what the platform's text input switch was told

// Gives each test a fresh box of 381 x 57 with a limit of 33 characters and a recording delegate.
// Many expected numbers below rest on these values.
class TextBoxTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Read before locateDefault runs, so that TearDown can put the earlier root back.
        saved_ = assets::root();
        ASSERT_TRUE(assets::locateDefault(""));
        gKeyboard.clear();
        textinput::setHandler([](bool on) { gKeyboard.push_back(on); });
        layer_ = runLayer();
        box_ = TextBox::create({381, 57}, "inputBox.png");
        ASSERT_NE(box_, nullptr);
        box_->setPosition(384, 512);  // covers x 193.5..574.5, y 483.5..540.5
        box_->setFont("Arial", 30);
        box_->setPlaceHolder("Enter Your Name");
        box_->setPlaceholderFontColor({255, 255, 255});
        box_->setMaxLength(33);
        box_->setDelegate(&rec_);
        layer_->addChild(box_);
        frames(1);
    }
    // The shaper, the keyboard handler and the asset root are shared by the whole process.
    // Resetting them here covers tests that stop early at a failed ASSERT too, since TearDown
    // still runs then.
    void TearDown() override {
        text::setShaper(nullptr);
        textinput::setHandler(nullptr);
        assets::setRoot(saved_);
        EngineTest::TearDown();
    }
    /// A tap at a design point, through the platform input path.
    void tap(float x, float y) {
        // Touches enter in view coordinates, so the design point is converted first. Both phases
        // carry touch id 1 and the same point, which makes them one tap, and the frame delivers
        // them.
        const Vec2 px = director().getView()->designToView({x, y});
        director().queueTouches(TouchPhase::Began, {{1, px}});
        director().queueTouches(TouchPhase::Ended, {{1, px}});
        frames(1);
    }
    // Goes to whatever the dispatcher has as its text target in that frame. Without a box being
    // edited the text is lost, which some tests rely on.
    void type(const std::string& text) {
        director().queueText(text);
        frames(1);
    }
    // Finds the label by its type among the direct children and returns null if there is none.
    Label* label() const {
        for (Node* n : box_->getChildren())
            if (auto* l = dynamic_cast<Label*>(n)) return l;
        return nullptr;
    }
    TextInputTarget* target() { return director().getEventDispatcher().getTextInputTarget(); }

    std::string saved_;
    Layer* layer_ = nullptr;
    TextBox* box_ = nullptr;
    Recorder rec_;
};

TEST_F(TextBoxTest, TapTypeAndReturnCallTheDelegateInOrder) {
    tap(300, 520);
    EXPECT_TRUE(box_->isEditing());
    EXPECT_EQ(target(), box_);
    type("Ann");
    director().queueTextReturn();
    frames(1);
    // Return closes the editing first, so "end" comes before "return" and the delegate sees a
    // finished box.
    EXPECT_EQ(rec_.calls, (std::vector<std::string>{"begin", "changed:Ann", "end", "return"}));
    EXPECT_EQ(box_->getText(), "Ann");
    EXPECT_FALSE(box_->isEditing());
    EXPECT_EQ(target(), nullptr);
    EXPECT_EQ(gKeyboard, (std::vector<bool>{true, false}));
    // Typing after return goes nowhere.
    type("x");
    EXPECT_EQ(box_->getText(), "Ann");
}

TEST_F(TextBoxTest, ReturnOnAnEmptyBoxStillReports) {
    tap(384, 512);
    director().queueTextReturn();
    frames(1);
    // No "changed" entry: nothing was typed, and ending the editing must not report a change by
    // itself.
    EXPECT_EQ(rec_.calls, (std::vector<std::string>{"begin", "end", "return"}));
}

// The inside corners lie half a unit within the edges, as 194 against 193.5 and 540 against 540.5.
// Four of the outside points miss an edge by 3.5 units, and the last one is far away.
TEST_F(TextBoxTest, TapsInsideStartEditingAndTapsOutsideEndIt) {
    struct Case {
        Vec2 at;
        bool inside;
    } cases[] = {{{384, 512}, true},  {{194, 484}, true},  {{574, 540}, true},  {{190, 512}, false},
                 {{578, 512}, false}, {{384, 480}, false}, {{384, 544}, false}, {{50, 900}, false}};
    for (const Case& c : cases) {
        // Dropped before each tap, so the list holds only this case's calls.
        rec_.calls.clear();
        tap(c.at.x, c.at.y);
        EXPECT_EQ(box_->isEditing(), c.inside) << c.at.x << "," << c.at.y;
        if (c.inside) {
            EXPECT_EQ(rec_.calls, (std::vector<std::string>{"begin"}));
            // Also leaves the box idle for the next case, which would otherwise see no "begin".
            tap(10, 10);  // away from the box
            EXPECT_FALSE(box_->isEditing());
            EXPECT_EQ(rec_.calls, (std::vector<std::string>{"begin", "end"}));
            EXPECT_EQ(target(), nullptr);
        } else {
            EXPECT_TRUE(rec_.calls.empty());
        }
    }
    // A second tap inside while editing starts nothing new.
    tap(384, 512);
    tap(390, 515);
    // The three inside cases give on and off each, the five outside ones give nothing, and the two
    // last taps together add a single on: seven entries.
    EXPECT_EQ(gKeyboard, (std::vector<bool>{true, false, true, false, true, false, true}));
}

// The fixture's box leaves the layer first, so only the card's box can answer the taps.
TEST_F(TextBoxTest, TapsAreMappedThroughTheParentsTransform) {
    // As on the card: the box is a child of a scaled sprite, placed in its unscaled space.
    box_->removeFromParent();
    Sprite* card = Sprite::create("ATM_Card.png");
    card->setPosition(384, 512);
    card->setScale(0.5f);
    layer_->addChild(card);
    TextBox* box = TextBox::create({100, 40}, "inputBox.png");
    box->setAnchorPoint({0, 0});
    box->setPosition(0, 0);  // the card's lower-left corner
    card->addChild(box);
    frames(1);
    // Asked from the card itself, so the test does not depend on the size of its picture.
    const Vec2 corner = card->convertToWorldSpace({0, 0});
    tap(corner.x + 45, corner.y + 18);  // inside: the box is 50 x 20 on screen
    EXPECT_TRUE(box->isEditing());
    tap(corner.x + 55, corner.y + 10);  // inside the unscaled size, outside on screen
    EXPECT_FALSE(box->isEditing());
    // The next tap would land inside the 50 x 20 area, so only the visibility can make the box
    // ignore it.
    box->setVisible(false);
    tap(corner.x + 5, corner.y + 5);
    EXPECT_FALSE(box->isEditing()) << "a hidden box takes no taps";
}

TEST_F(TextBoxTest, MaxLengthCountsCodePointsAndNeverCutsALetter) {
    const std::string e = "\xC3\xA9";                      // é, 2 bytes
    const std::string nihon = "\xE6\x97\xA5\xE6\x9C\xAC";  // two 3-byte letters
    struct Case {
        const char* name;
        std::vector<std::string> typed;
        // Both are checked because a cut letter could slip past one count. After 32 letters of one
        // byte, one of three bytes fits: 32 + 3 = 35 bytes. After 31, two emoji of four bytes fit:
        // 31 + 8 = 39.
        size_t letters, bytes;
    } cases[] = {
        {"ascii", {std::string(40, 'a')}, 33, 33},
        {"40 two-byte letters at once", {}, 33, 66},
        {"40 two-byte letters one by one", {}, 33, 66},
        {"three-byte letters after 32", {std::string(32, 'a'), nihon}, 33, 35},
        {"emoji", {std::string(31, 'a'), "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"}, 33, 39},
    };
    // An empty entry must exist before the loop appends to typed[0]. Case 1 thus becomes a single
    // insert of 80 bytes, while case 2 gets forty inserts of 2 bytes.
    cases[1].typed.push_back("");
    for (int i = 0; i < 40; ++i) {
        cases[1].typed[0] += e;
        cases[2].typed.push_back(e);
    }
    for (const Case& c : cases) {
        box_->setText("");
        box_->beginEditing();
        for (const std::string& t : c.typed) box_->insertText(t);
        EXPECT_EQ(fonts::utf8Length(box_->getText()), c.letters) << c.name;
        EXPECT_EQ(box_->getText().size(), c.bytes) << c.name;
        box_->endEditing();
    }
    // A full box reports no change for more typing.
    box_->setText("");
    box_->beginEditing();
    box_->insertText(std::string(33, 'b'));
    // Filling the box reported a change of its own, which must not count against the letter that
    // follows.
    rec_.calls.clear();
    box_->insertText("c");
    EXPECT_TRUE(rec_.calls.empty());
    EXPECT_EQ(box_->getText(), std::string(33, 'b'));
}

TEST_F(TextBoxTest, KeepsToOneLineWithoutControlCharacters) {
    box_->beginEditing();
    rec_.calls.clear();
    box_->insertText("\n\r\t");
    // Nothing is left of the text once the control characters are gone, so the delegate hears
    // nothing.
    EXPECT_TRUE(rec_.calls.empty());
    box_->insertText(
        "Jo\nhn\t D\x7F"
        "oe\xE2\x80\xA8!");
    EXPECT_EQ(box_->getText(), "John Doe!");
    // The cleaned text arrives as one change, not one for each piece between the dropped
    // characters.
    EXPECT_EQ(rec_.calls, (std::vector<std::string>{"changed:John Doe!"}));
}

TEST_F(TextBoxTest, BackspaceRemovesOneWholeLetter) {
    tap(384, 512);
    // Letters of 1, 2, 3 and 4 bytes, 10 in all. The backspaces must leave 6, 3, 1 and 0 bytes, so
    // removing a fixed number of bytes would fail.
    type("a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80");
    rec_.calls.clear();
    const std::vector<std::string> after = {"a\xC3\xA9\xE6\x97\xA5", "a\xC3\xA9", "a", ""};
    for (const std::string& expected : after) {
        director().queueTextBackspace();
        frames(1);
        EXPECT_EQ(box_->getText(), expected);
    }
    director().queueTextBackspace();
    frames(1);
    // Five backspaces were sent, but only the four that removed something were reported.
    EXPECT_EQ(rec_.calls.size(), 4u) << "backspace on an empty box changes nothing";
    EXPECT_EQ(rec_.calls.back(), "changed:");
}

TEST_F(TextBoxTest, ShowsThePlaceholderWhenEmptyAndTheTextOtherwise) {
    Label* l = label();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getString(), "Enter Your Name");
    EXPECT_EQ(l->getColor(), (Color3B{255, 255, 255}));
    // Set apart from the placeholder's colour, so the check below shows which of the two the label
    // uses for real text.
    box_->setFontColor({10, 20, 30});
    box_->setText("Sam");
    l = label();
    EXPECT_EQ(l->getString(), "Sam");
    EXPECT_EQ(l->getColor(), (Color3B{10, 20, 30}));
    // Left-aligned with a padding, centred vertically.
    const Rect r = l->getBoundingBox();
    EXPECT_GT(r.minX(), 0);
    EXPECT_LT(r.minX(), 20);
    // A child's bounding box is in the box's own space, so the middle is 57 / 2 = 28.5 wherever
    // the box stands in the layer.
    EXPECT_NEAR(r.midY(), 57 / 2.0f, 0.5f);
    box_->setText("");
    EXPECT_EQ(label()->getString(), "Enter Your Name");
    // The background picture is stretched over the whole box.
    int backgrounds = 0;
    for (Node* n : box_->getChildren()) {
        if (auto* s = dynamic_cast<Sprite*>(n)) {
            EXPECT_EQ(s->getBoundingBox(), (Rect{0, 0, 381, 57}));
            ++backgrounds;
        }
    }
    EXPECT_EQ(backgrounds, 1);
}

TEST_F(TextBoxTest, LeavingTheSceneDropsTheKeyboardAndTheInputTarget) {
    tap(384, 512);
    ASSERT_EQ(target(), box_);
    box_->removeFromParent();
    EXPECT_EQ(target(), nullptr);
    EXPECT_FALSE(box_->isEditing());
    // Leaving the layer sends the same single off message as a normal end of editing.
    EXPECT_EQ(gKeyboard, (std::vector<bool>{true, false}));
    type("ghost");  // nothing to deliver to, and nothing breaks
    frames(2);
}

}  // namespace

namespace {

using namespace eng;

// Four emoji of 4 bytes and three joiners of 3 bytes make 25 bytes, which must stay or go
// together.
const std::string kFamily =
    "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D"
    "\xF0\x9F\x91\xA6";                 // 👩‍👩‍👧‍👦: seven code points, one character
const std::string kAcute = "\xCC\x81";  // combining acute accent
const std::string kFlag = "\xF0\x9F\x87\xBA\xF0\x9F\x87\xA6";  // 🇺🇦

TEST_F(TextBoxTest, MaxLengthCountsUserPerceivedCharactersAndNeverCutsOne) {
    const std::string a32(32, 'a'), a33(33, 'a');
    struct Case {
        const char* name;
        // The split matters: a later piece can join the last character already in the box. After
        // 32 letters the first emoji is the 33rd character, and the joiners and emoji that follow
        // extend it without adding to the count, until "b" would be the 34th and is dropped.
        std::vector<std::string> typed;  // one insertText each
        std::string expected;
    } cases[] = {
        {"a family fits as the 33rd", {a32 + kFamily + "x"}, a32 + kFamily},
        {"a family after 33 is dropped whole", {a33, kFamily}, a33},
        {"a family typed in pieces at the boundary",
         {a32, "\xF0\x9F\x91\xA9", "\xE2\x80\x8D", "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",
          "\xE2\x80\x8D", "\xF0\x9F\x91\xA6", "b"},
         a32 + kFamily},
        {"a mark joins the 33rd letter", {a33, kAcute, kAcute}, a33 + kAcute + kAcute},
        {"a flag is one character, half a flag is not kept apart", {a32 + kFlag + kFlag}, a32 + kFlag},
    };
    for (const Case& c : cases) {
        box_->setText("");
        box_->beginEditing();
        for (const std::string& t : c.typed) box_->insertText(t);
        EXPECT_EQ(box_->getText(), c.expected) << c.name;
        box_->endEditing();
        // Each expected text already has 33 characters, so one more family is the 34th and must
        // vanish whole.
        box_->setText(c.expected + kFamily);  // setting the text keeps to the same limit
        EXPECT_EQ(box_->getText(), c.expected) << c.name;
    }
}

TEST_F(TextBoxTest, BackspaceRemovesAWholeEmojiSequenceOrLetterWithMarks) {
    tap(384, 512);
    type("Mia" + kFamily + "e" + kAcute + kFlag);
    // Three backspaces take the flag of two code points, then the "e" with its accent, then the
    // family of seven.
    const std::vector<std::string> after = {"Mia" + kFamily + "e" + kAcute, "Mia" + kFamily, "Mia"};
    for (const std::string& expected : after) {
        director().queueTextBackspace();
        frames(1);
        EXPECT_EQ(box_->getText(), expected);
    }
}

/// Records what the text box hands to the platform's shaper; draws a 40 x 20 block.
struct FakeShaper : text::Shaper {
    std::vector<std::string> asked;
    Color3B lastColor{};
    bool lastRtl = false;
    Texture* render(const std::string& utf8, const std::string&, float, Color3B color, bool rtl) override {
        asked.push_back(utf8);
        lastColor = color;
        lastRtl = rtl;
        // Four bytes a pixel, all 255. The size is the same for every text, so the tests can work
        // out where the picture must lie.
        return Texture::createWithPixels(40, 20, std::vector<uint8_t>(40 * 20 * 4, 255));
    }
};

TEST_F(TextBoxTest, OnlyTextTheGameFontCannotDrawGoesToTheShaper) {
    auto owned = std::make_unique<FakeShaper>();
    // Taken before the pointer is moved away, as owned is empty afterwards. It is read only while
    // this shaper is installed.
    FakeShaper& shaper = *owned;
    text::setShaper(std::move(owned));
    const std::string yulia = "\xD0\xAE\xD0\xBB\xD1\x8F";  // Юля
    struct Case {
        std::string text;
        bool shaped;
    } cases[] = {
        {"Sam", false},
        {"\xC3\x84\x6E\x6E\x65", false},  // Änne: precomposed, in the game font
        {yulia, true},
        {"Mia" + kFamily, true},
        {"e" + kAcute, true},        // a combining mark needs placing
        {"\xD7\xA9\xD7\x9C", true},  // Hebrew, right to left
    };
    for (const Case& c : cases) {
        shaper.asked.clear();
        box_->setText(c.text);
        Label* l = label();
        ASSERT_NE(l, nullptr);
        // The label always holds the text (a player's text list shows it) ...
        EXPECT_EQ(l->getString(), c.text);
        // Compares the whole list, so a shaped text must be asked for exactly once and a plain one
        // not at all.
        EXPECT_EQ(shaper.asked, c.shaped ? std::vector<std::string>{c.text} : std::vector<std::string>{})
            << c.text;
        // ... and draws it unless the shaper's picture does, in the same place.
        Node* picture = nullptr;
        // The picture is found by exclusion: a visible child that is neither the label nor the
        // background sprite. Any other visible child added to the box would be taken for it.
        for (Node* n : box_->getChildren())
            if (n != l && !dynamic_cast<Sprite*>(n) && n->isVisible()) picture = n;
        EXPECT_EQ(picture != nullptr, c.shaped) << c.text;
        if (picture) {
            // The left padding is 8. Vertically the 20 high block is centred on 28.5, so it starts
            // at 18.5.
            EXPECT_EQ(picture->getBoundingBox(), (Rect{8, 57 / 2.0f - 10, 40, 20})) << c.text;
            EXPECT_EQ(shaper.lastColor, (Color3B{255, 255, 255}));
        }
    }
    // Holds for the Hebrew text because it is the last case. The fake remembers only its latest
    // request.
    EXPECT_TRUE(shaper.lastRtl) << "Hebrew is shaped as a right-to-left paragraph";
    // Without a shaper the label draws everything, as it always did.
    text::setShaper(nullptr);
    // The Hebrew picture was showing until now, so this also checks that an old picture is hidden
    // and not left over the label.
    box_->setText(yulia);
    for (Node* n : box_->getChildren()) {
        if (n != label() && !dynamic_cast<Sprite*>(n)) {
            EXPECT_FALSE(n->isVisible());
        }
    }
}

TEST_F(TextBoxTest, InAGameThatReadsRightToLeftItsTextGrowsFromTheRight) {
    auto owned = std::make_unique<FakeShaper>();
    FakeShaper& shaper = *owned;
    text::setShaper(std::move(owned));
    text::setRightToLeft(true);
    const auto shown = [&]() -> Node* {  // what draws the text: the shaper's picture or the label
        for (Node* n : box_->getChildren())
            if (n != label() && !dynamic_cast<Sprite*>(n) && n->isVisible()) return n;
        return label();
    };
    // Direction and shaping are separate answers: the Cyrillic name needs the shaper yet reads
    // from the left, even in a game that reads from the right.
    struct Case {
        std::string text;
        bool rtl, shaped;
    } cases[] = {
        {"\xD9\x85\xD8\xB1\xD9\x8A\xD9\x85", true, true},     // مريم
        {"", true, true},                                     // the hint, in Arabic below
        {"Mia", false, false},                                // a Latin name reads as ever
        {"12 \xD9\x85\xD8\xB1\xD9\x8A\xD9\x85", true, true},  // digits take the name's way
        {"\xD0\xAE\xD0\xBB\xD1\x8F", false, true},            // Юля
    };
    box_->setPlaceHolder("\xD8\xA7\xD9\x83\xD8\xAA\xD8\xA8 \xD8\xA7\xD8\xB3\xD9\x85\xD9\x83");  // اكتب اسمك
    for (const Case& c : cases) {
        box_->setText(c.text);
        Node* n = shown();
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n != label(), c.shaped) << c.text;
        // A text the label draws never reaches the shaper, so lastRtl would still hold the answer
        // of an earlier case.
        if (c.shaped) {
            EXPECT_EQ(shaper.lastRtl, c.rtl) << c.text;
        }
        const Rect r = n->getBoundingBox();
        // Right-to-left text ends at 381 - 8 = 373, other text begins at 8. The 40 wide picture
        // thus spans 333 to 373 or 8 to 48.
        EXPECT_FLOAT_EQ(c.rtl ? r.maxX() : r.minX(), c.rtl ? 381 - 8 : 8) << c.text;
    }
    // Typed letter by letter, the name keeps its right edge.
    tap(384, 512);
    box_->setText("");
    type("\xD9\x85");
    const float edge = shown()->getBoundingBox().maxX();
    type("\xD8\xB1");
    EXPECT_FLOAT_EQ(shown()->getBoundingBox().maxX(), edge);
    EXPECT_FLOAT_EQ(edge, 381 - 8);
}

TEST_F(TextBoxTest, ACharacterTakesAtMost30MarksAndTheBoxItsBytes) {
    tap(384, 512);
    std::string marks;
    for (int i = 0; i < 40; ++i) marks += kAcute;
    // The letter and its 40 marks come in one insert, so the limit must cut within the typed text
    // and still keep the letter with the marks that fit.
    type("a" + marks);
    std::string thirty;
    for (int i = 0; i < TextBox::kMaxMarks; ++i) thirty += kAcute;
    EXPECT_EQ(box_->getText(), "a" + thirty);
    // Remembered as a count, so the dropped mark can be shown to add no report.
    const size_t changes = rec_.calls.size();
    type(kAcute);  // a held key: the 31st mark is dropped, nothing changes
    EXPECT_EQ(box_->getText(), "a" + thirty);
    EXPECT_EQ(rec_.calls.size(), changes);
    type("b" + kAcute);  // the next letter takes its own marks
    EXPECT_EQ(box_->getText(), "a" + thirty + "b" + kAcute);

    // The byte limit keeps whole characters: a letter with its mark that does not fit goes whole.
    box_->setMaxBytes(6);
    box_->setText("abcd");
    // The bare "e" alone would fit at 5 bytes, but without its accent it would be another
    // character, so neither is kept.
    type("e" + kAcute);  // 3 bytes: 7 in all
    EXPECT_EQ(box_->getText(), "abcd");
    type("ef");
    EXPECT_EQ(box_->getText(), "abcdef");
    box_->setText("abcdefgh");
    EXPECT_EQ(box_->getText(), "abcdef");
}

// On Linux ru_maxrss is in kilobytes. It is a high-water mark that never falls, so a difference
// shows only growth beyond the earlier peak, including memory that has been freed since.
long peakRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

TEST_F(TextBoxTest, TenThousandMarksOnOneLetterCannotFreezeTheGame) {
    ASSERT_TRUE(assets::locateDefault(""));
    std::vector<std::string> fallbacks = shaping::bundledFallbacks();
    // The real shaper is used here because its cost is what gets measured. The lambda holds its
    // own copy of the font list, so it does not depend on this function's variable.
    text::setShaper(std::make_unique<shaping::FtShaper>([fallbacks] { return fallbacks; }));
    tap(384, 512);
    // Done before the clock and the memory reading start, so that opening the fonts is not
    // counted.
    type("x" + kAcute);  // the shaper and its fonts are open
    box_->setText("");
    std::string name = "a";
    // Two bytes each, so the name comes to 20001 bytes.
    for (int i = 0; i < 10000; ++i) name += kAcute;
    const long before = peakRssKb();
    const auto t0 = std::chrono::steady_clock::now();
    type(name);  // typed, and the frame after it
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    const long grown = peakRssKb() - before;
    EXPECT_LT(ms, 50.0);
    EXPECT_LT(grown, 20 * 1024) << "peak RSS grew by " << grown << " kB";
    // One byte for the letter and two for each mark kept: 61 bytes at 30 marks.
    EXPECT_EQ(box_->getText().size(), 1 + 2 * size_t(TextBox::kMaxMarks));
    // A held key of the mark goes on as cheaply.
    for (int i = 0; i < 200; ++i) director().queueText(kAcute);
    frames(1);
    EXPECT_LT(peakRssKb() - before, 20 * 1024);
}

}  // namespace
