// SPDX-License-Identifier: MIT
// The card level's keys, seen where a QA script cannot look: which taps squeeze a key and
// which play a sound (a script can only see sounds that did play).
#include <functional>
#include <string>
#include <vector>

#include "engine/sprite.h"
#include "engine/textbox.h"
#include "levels/level_1.h"
#include "screen_fixture.h"

using namespace eng;

namespace {

class CardLevelTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        director().runWithScene(level_1::createScene());
        frames(1);
    }

    /// The sprite of keypad key `n` ("n.png").
    Sprite* key(int n) { return findSprite(director().getRunningScene(), std::to_string(n) + ".png"); }
    static Sprite* findSprite(Node* node, const std::string& file) {
        if (auto* s = dynamic_cast<Sprite*>(node); s && s->getFileName() == file) return s;
        for (Node* child : node->getChildren())
            if (Sprite* s = findSprite(child, file)) return s;
        return nullptr;
    }
    bool squeezed(int n) { return key(n)->getNumberOfRunningActions() > 0; }

    /// Name box, Done, next: on the PIN page with the lock over.
    void toPinPage() {
        tap(384, 402);
        director().queueTextReturn();
        frames(1);
        tap(687, 962);
        wait(0.6);
        sounds();
    }

    struct Key {
        int number;
        float x, y;
    };
    static constexpr Key kDigit1{1, 130, 660}, kDigit2{2, 260, 660};
};

TEST_F(CardLevelTest, ATapInsideTheLockIsKeptAndEnteredWhenTheLockEnds) {
    toPinPage();
    tap(kDigit1.x, kDigit1.y);
    EXPECT_EQ(sounds(), std::vector<std::string>{"atm_pin_beep.mp3"});
    EXPECT_TRUE(squeezed(1));

    wait(0.2);
    tap(kDigit2.x, kDigit2.y);  // inside the lock: kept, nothing yet
    EXPECT_TRUE(sounds().empty());
    EXPECT_FALSE(squeezed(2));
    EXPECT_FALSE(Store::instance().getBoolForKey("Pssword_bool_2"));

    wait(0.3);  // 0.5 s after the first tap the lock is over: the kept tap is entered
    EXPECT_EQ(sounds(), std::vector<std::string>{"atm_pin_beep.mp3"});
    EXPECT_TRUE(squeezed(2));
    EXPECT_TRUE(Store::instance().getBoolForKey("Pssword_bool_2"));
    wait(0.6);
    EXPECT_TRUE(sounds().empty());  // entered once
    EXPECT_FALSE(Store::instance().getBoolForKey("Pssword_bool_3"));
}

TEST_F(CardLevelTest, TheNameBoxTakesTapsAroundItOnTheCard) {
    struct Case {
        float y;
        bool edits;
    } cases[] = {{402, true}, {360, true}, {444, true}, {354, false}, {450, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        director().reset();
        SetUp();
        tap(384, c.y);
        TextBox* box = nullptr;
        std::function<void(Node*)> find = [&](Node* n) {
            if (auto* b = dynamic_cast<TextBox*>(n)) box = b;
            for (Node* child : n->getChildren()) find(child);
        };
        find(director().getRunningScene());
        ASSERT_TRUE(box);
        EXPECT_EQ(box->isEditing(), c.edits);
    }
}

TEST_F(CardLevelTest, KeysWithoutAFunctionAndAnEarlyConfirmOnlySqueeze) {
    toPinPage();
    tap(kDigit1.x, kDigit1.y);  // one digit in: confirm is not yet allowed
    wait(0.6);
    sounds();
    const Key silent[] = {{10, 130, 360}, {12, 390, 360}, {15, 590, 460}, {16, 590, 360}};
    for (const Key& k : silent) {
        SCOPED_TRACE(k.number);
        tap(k.x, k.y);
        EXPECT_TRUE(squeezed(k.number));
        EXPECT_TRUE(sounds().empty());
        wait(0.6);
    }
    EXPECT_FALSE(director().isInTransition());
    EXPECT_FALSE(Store::instance().getBoolForKey("Pssword_bool_2"));
}

TEST_F(CardLevelTest, OnTheNamePageNoKeyAnswers) {
    const Key keys[] = {kDigit1,        kDigit2,        {3, 390, 660},  {4, 130, 560},
                        {11, 260, 360}, {13, 590, 660}, {14, 590, 560}, {16, 590, 360}};
    for (const Key& k : keys) {
        SCOPED_TRACE(k.number);
        tap(k.x, k.y);
        EXPECT_FALSE(squeezed(k.number));
        EXPECT_TRUE(sounds().empty());
        wait(0.6);
    }
    EXPECT_FALSE(director().isInTransition());
}

}  // namespace
