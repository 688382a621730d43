// SPDX-License-Identifier: MIT
// Read aloud: numbers joined from word clips, the switch, and texts said as they come up.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "app/GameDialog.h"
#include "app/Language.h"
#include "app/ReadAloud.h"
#include "app/SayAgainButton.h"
#include "app/ScreenFrame.h"
#include "app/StoreKeys.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/label.h"
#include "screen_fixture.h"

using readAloud::Phrase;

namespace {

// Checks spoken prompts by the names of their clips: a test says a phrase, steps the audio engine
// by hand and compares the clips recorded as started. The engine is a singleton, and reading its
// record also empties it, so tests call spoken() both to check and to discard earlier clips.
// Speech moves on to its next clip through update(), which is why a check made right after say()
// sees just the first one. The switch and the language are shared state too, and tests that change
// them put them back.
class ReadAloud : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(eng::assets::locateDefault(""));
        // Comes after locating the assets, since the clip list is given by a relative path. A
        // fatal failure in SetUp() makes gtest skip the test body.
        ASSERT_TRUE(audio().loadVoiceClips("voice/clips.txt"));
    }
    static eng::AudioEngine& audio() { return eng::AudioEngine::instance(); }
    static std::vector<std::string> spoken() { return audio().takeSpokenClips(); }
    /// Says `phrase` to its end and returns what was said.
    static std::vector<std::string> sayAll(const Phrase& phrase) {
        readAloud::say(phrase);
        // The limit of 6000 steps is 100 simulated seconds, so speech that does not finish cannot
        // hang the test.
        for (int i = 0; i < 6000 && audio().isSpeaking(); ++i) audio().update(1.0 / 60);
        return spoken();
    }
};

}  // namespace

TEST_F(ReadAloud, NumbersAreJoinedFromPiecesThatAllExist) {
    struct Case {
        long long n;
        Phrase words;
    };
    // Each group of three digits is said as its hundreds, then the rest up to 99: 115 gives "100",
    // "15". Above a billion the count of billions is itself said as a number: the last case has
    // 9223372036 billions, hence "thousand", "36", "billion" in the middle. That case is written
    // as a subtraction because 9223372036854775808 does not fit in long long; for the same reason
    // its sign cannot simply be dropped.
    const Case cases[] = {
        {0, {"0"}},
        {7, {"7"}},
        {13, {"13"}},
        {20, {"20"}},
        {45, {"45"}},
        {100, {"100"}},
        {115, {"100", "15"}},
        {2000, {"2", "thousand"}},
        {2500, {"2", "thousand", "500"}},
        {10090, {"10", "thousand", "90"}},
        {1000000, {"1", "million"}},
        {1000001, {"1", "million", "1"}},
        {-100, {"minus", "100"}},
        {2147483647, {"2", "billion", "100", "47", "million", "400", "83", "thousand", "600", "47"}},
        {-2147483648ll,
         {"minus", "2", "billion", "100", "47", "million", "400", "83", "thousand", "600", "48"}},
        {-9223372036854775807ll - 1,
         {"minus", "9", "billion", "200", "23", "million", "300", "72", "thousand", "36", "billion", "800",
          "54", "million", "700", "75", "thousand", "800", "8"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readAloud::number(c.n), c.words) << c.n;
        Phrase said = readAloud::dollars(c.n);
        // Replacing the last clip with "dollars" checks the currency word, while sayAll() checks
        // that the pieces are played in order. No amount in the table is 1 or -1, so the plural
        // fits throughout.
        said.pop_back();
        EXPECT_EQ(sayAll(readAloud::dollars(c.n)), readAloud::join({said, {"dollars"}})) << c.n;
    }
    EXPECT_EQ(readAloud::dollars(1), (Phrase{"1", "dollar"}));
    EXPECT_EQ(readAloud::dollars(-1), (Phrase{"minus", "1", "dollar"}));
    EXPECT_EQ(readAloud::dollarsIn("$2500"), (Phrase{"2", "thousand", "500", "dollars"}));
    // A text without digits counts as zero.
    EXPECT_EQ(readAloud::dollarsIn("PIN Code"), (Phrase{"0", "dollars"}));
    EXPECT_EQ(readAloud::digits("1 0 9"), (Phrase{"1", "...", "0", "...", "9"}));
    EXPECT_TRUE(readAloud::digits("PIN").empty());
}

// Every language says every currency the corner offers: the amount, then the currency's name in
// the plural form the language's grammar takes for it (CLDR's categories, written out here).
TEST_F(ReadAloud, EveryLanguageSaysEveryCurrencyInItsPluralForm) {
    struct Forms {
        const char* tag;
        std::vector<std::pair<long long, const char*>> forms;
    };
    const Forms table[] = {
        {"en", {{1, "one"}, {0, "other"}, {2, "other"}, {5, "other"}, {2000, "other"}, {-1, "one"}}},
        {"en-XA", {{1, "one"}, {5, "other"}}},
        {"es", {{1, "one"}, {5, "other"}, {2000, "other"}, {1000000, "many"}}},
        {"fr", {{0, "one"}, {1, "one"}, {2, "other"}, {2000, "other"}, {1000000, "many"}}},
        {"de", {{1, "one"}, {5, "other"}, {2000, "other"}}},
        {"pt-BR", {{0, "one"}, {1, "one"}, {2, "other"}, {2500, "other"}}},
        {"ru", {{1, "one"}, {21, "one"}, {2, "few"}, {24, "few"}, {5, "many"}, {11, "many"}, {2000, "many"}}},
        {"hi", {{0, "one"}, {1, "one"}, {2, "other"}, {2000, "other"}}},
        {"zh-Hans", {{1, "other"}, {2000, "other"}}},
        {"ar",
         {{0, "zero"},
          {1, "one"},
          {2, "two"},
          {3, "few"},
          {10, "few"},
          {11, "many"},
          {100, "other"},
          {2000, "other"},
          {2500, "other"}}},
    };
    // A language added to the game without a row in this table fails here.
    ASSERT_EQ(std::size(table), lang::all().size());
    for (const Forms& f : table) {
        // lang::set() takes a position in lang::all(), so the tag is looked up instead of relying
        // on the table's order.
        int index = -1;
        for (size_t i = 0; i < lang::all().size(); ++i)
            if (std::string(lang::all()[i].tag) == f.tag) index = int(i);
        ASSERT_GE(index, 0) << f.tag;
        // The prefix test covers both "en" and "en-XA".
        const bool english = std::string(f.tag).rfind("en", 0) == 0;
        for (const std::string& currency : lang::currencies()) {
            lang::set(index, currency, false);
            for (const auto& [n, form] : f.forms) {
                const Phrase said = readAloud::dollars(n);
                const std::string where = std::string(f.tag) + " " + currency + " " + std::to_string(n);
                // At least one clip for the amount and one for the currency.
                ASSERT_GE(said.size(), 2u) << where;
                for (const std::string& clip : said)
                    EXPECT_TRUE(audio().hasVoiceClip(clip)) << where << ": " << clip;
                std::string name = "cur_" + currency + "_" + form;
                // The dollar in English as the game always said it; a form CLDR gives no name
                // of its own for the currency in the language takes the general one.
                if (english && currency == "USD")
                    name = std::string(form) == "one" ? "dollar" : "dollars";
                else if (!audio().hasVoiceClip(name))
                    name = "cur_" + currency + "_other";
                EXPECT_EQ(said.back(), name) << where;
                // The currency's name must not also turn up inside the amount.
                EXPECT_EQ(std::count(said.begin(), said.end(), said.back()), 1) << where;
            }
        }
    }
    // The language outlives this test, and other tests expect amounts in dollars.
    lang::set(0, "USD", false);
}

TEST_F(ReadAloud, AMissingSwitchIsOnAndOffSaysNothing) {
    EXPECT_TRUE(readAloud::isOn());
    EXPECT_FALSE(store().has(keys::isReadAloudOn));  // not written until switched
    readAloud::say({"take_card", "take_cash"});
    EXPECT_TRUE(audio().isSpeaking());
    readAloud::setOn(false);  // silent at once
    EXPECT_FALSE(audio().isSpeaking());
    readAloud::say({"take_card"});
    readAloud::sayAfter({"take_card"});
    EXPECT_FALSE(audio().isSpeaking());
    // A clip is recorded when it starts, not when it is queued: "take_cash" was still waiting when
    // the switch went off, and the two later calls added nothing.
    EXPECT_EQ(spoken(), (std::vector<std::string>{"take_card"}));
    readAloud::setOn(true);
    EXPECT_TRUE(store().getBoolForKey(keys::isReadAloudOn));
}

TEST_F(ReadAloud, ShownTextsAreSaidOnceAsTheyComeUpTogether) {
    eng::Layer* layer = runLayer();
    auto label = [layer](bool visible) {
        eng::Label* l = eng::Label::createWithSystemFont("x", "Arial", 20);
        l->setVisible(visible);
        layer->addChild(l, 0);
        return l;
    };
    eng::Label* shownAtStart = label(true);
    eng::Label* title = label(false);
    eng::Label* option = label(false);
    readAloud::ShownWatch watch;
    watch.add(shownAtStart, Phrase{"please_wait"});
    watch.add(title, Phrase{"choose_option"});
    // The phrase is built when the label comes up, so it picks up the "100" set after this call.
    watch.add(option, [option] { return readAloud::dollarsIn(option->getString()); });
    // The first look records what is already visible.
    watch.look();
    EXPECT_TRUE(spoken().empty());  // what shows from the start is not a new text

    option->setString("100");
    // The option is shown before the title, yet the title is said first: the phrase follows the
    // order of the add() calls.
    option->setVisible(true);
    title->setVisible(true);
    watch.look();
    watch.look();
    EXPECT_EQ(spoken(), (std::vector<std::string>{"choose_option"}));  // one phrase, said once
    // Runs the rest of the joined phrase; "..." separates the two texts.
    for (int i = 0; i < 600 && audio().isSpeaking(); ++i) audio().update(1.0 / 60);
    EXPECT_EQ(spoken(), (std::vector<std::string>{"...", "100", "dollars"}));

    title->setVisible(false);
    // The watch has to see the title hidden, or showing it again would not count as a change.
    watch.look();
    title->setVisible(true);
    watch.look();
    EXPECT_EQ(spoken(), (std::vector<std::string>{"choose_option"}));  // shown again: said again
}

TEST_F(ReadAloud, SayAgainRepeatsTheLastPromptWhole) {
    readAloud::say({"take_card"});
    readAloud::sayAfter(readAloud::dollars(500));
    for (int i = 0; i < 600 && audio().isSpeaking(); ++i) audio().update(1.0 / 60);
    // Discards the first saying, so that what follows comes from sayAgain() alone.
    spoken();
    readAloud::sayAgain();  // the last prompt: the amount queued after the card
    EXPECT_EQ(sayAll({}), (std::vector<std::string>{"500", "dollars"}));  // (nothing new said)
    // A name said through sayName() also becomes the prompt to repeat.
    readAloud::sayName("atm");
    spoken();
    readAloud::sayAgain();
    EXPECT_EQ(spoken(), (std::vector<std::string>{"atm"}));
    readAloud::setOn(false);
    readAloud::sayAgain();
    EXPECT_TRUE(spoken().empty());
    readAloud::setOn(true);
}

TEST_F(ReadAloud, TheQuitQuestionIsSaidOtherDialogsAreNot) {
    EXPECT_EQ(readAloud::forMessage("Do you want to quit?"), (Phrase{"want_to_quit"}));
    // A message without a clip of its own gives an empty phrase, which keeps its dialog silent.
    EXPECT_TRUE(readAloud::forMessage("Are you sure?\nThis cannot be undone.").empty());
    EXPECT_TRUE(audio().hasVoiceClip("want_to_quit"));
    runLayer();
    // Empties the record, so the next check sees just what the dialog says.
    spoken();
    tavrin::showGameDialog("Do you want to quit?", {"Yes", "No"}, 0, 1, nullptr);
    EXPECT_EQ(spoken(), (std::vector<std::string>{"want_to_quit"}));
    tavrin::showGameDialog("Start the game again?", {"Start again", "No"}, 1, 1, nullptr);
    EXPECT_TRUE(spoken().empty());
}

TEST_F(ReadAloud, TheSayAgainButtonIsHiddenWhileReadAloudIsOffAndBigEnoughToHit) {
    eng::Layer* layer = runLayer();
    auto* button = tavrin::SayAgainButton::create(ScreenId::LevelSelect);
    ASSERT_NE(button, nullptr);
    layer->addChild(button, 0);
    // A frame has to run before the button's visibility is checked against the switch.
    frames(1);
    EXPECT_TRUE(button->isVisible());
    readAloud::say({"take_card"});
    // Drops the prompt's own clip, so each tap below is measured alone.
    spoken();
    const eng::Vec2 at = tavrin::SayAgainButton::place(ScreenId::LevelSelect);
    // Its corners, 22 units in: a 44 x 44 square at least answers.
    for (float dx : {-22.f, 22.f})
        for (float dy : {-22.f, 22.f}) {
            tap(at.x + dx, at.y + dy);
            EXPECT_EQ(spoken(), (std::vector<std::string>{"take_card"})) << dx << " " << dy;
        }
    tap(at.x + tavrin::SayAgainButton::kSize, at.y);  // beside it
    EXPECT_TRUE(spoken().empty());
    readAloud::setOn(false);
    frames(1);
    EXPECT_FALSE(button->isVisible());
    tap(at.x, at.y);
    // Switched on again before the check, which also shows that the tap made while off was not
    // kept for later.
    readAloud::setOn(true);
    EXPECT_TRUE(spoken().empty());
    frames(1);
    EXPECT_TRUE(button->isVisible());
}
