// SPDX-License-Identifier: MIT
// The cash machine where a QA script cannot look: sprite opacities, positions and rotation to
// the frame (card, card in the slot, arrow), the colour of the wrong-PIN message and the fade
// of each way out.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/label.h"
#include "engine/sprite.h"
#include "levels/level_2.h"
#include "levels/level_3.h"
#include "screen_fixture.h"
#include "screens/Level_Screen.h"
#include "screens/Main_Screen.h"

using namespace eng;

namespace {

class CashMachineTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        director().runWithScene(level_3::createScene());
        frames(1);  // the build's own frame: the screen has run for 1/60 s
    }

    Node* screen() { return director().getRunningScene()->getChildren().front(); }

    Sprite* sprite(const std::string& file) {
        for (Node* n : screen()->getChildren())
            if (auto* s = dynamic_cast<Sprite*>(n); s && s->getFileName() == file) return s;
        return nullptr;
    }
    Label* labelAt(float x, float y) {
        for (Node* n : screen()->getChildren())
            if (auto* l = dynamic_cast<Label*>(n); l && l->getPosition() == Vec2{x, y}) return l;
        return nullptr;
    }
    Sprite* cardOutside() { return sprite("1_card.png"); }
    Sprite* cardInSlot() { return sprite("2_card.png"); }
    Sprite* arrow() { return sprite("earrow_1.png"); }

    void tapCard() { tap(660, 519); }
    void tapKeypadPicture() { tap(300, 200); }
    /// Keypad key n by its place.
    void key(int n) {
        static const float x[4] = {130, 260, 390, 590}, y[4] = {365, 265, 165, 65};
        int column = n <= 12 ? (n - 1) % 3 : 3, row = n <= 12 ? (n - 1) / 3 : n - 13;
        tap(x[column], y[row]);
        wait(0.5);
    }
    /// Card in, keypad open, the digits typed, enter; the lock of the last key is over.
    void typePin(int a, int b, int c, int d) {
        tapCard();
        wait(2.0);
        tapKeypadPicture();
        wait(0.5);
        for (int digit : {a, b, c, d}) key(digit == 0 ? 11 : digit);
        key(16);
    }
    /// A mini statement to its end: card out and taken, receipt taken; the question is shown.
    void toAnotherTransaction() {
        typePin(0, 0, 0, 0);
        wait(2.2);
        tap(295, 560);
        wait(3.0);
        tapCard();
        wait(1.0);
        tap(670, 675);
        wait(0.6);
    }
    /// "100" with more than 1900 stored, cash and receipt taken: the notice is open.
    void toNotice() {
        Store::instance().setIntegerForKey("Current_Balence", 1950);
        typePin(0, 0, 0, 0);
        wait(2.2);
        tap(295, 610);
        wait(2.2);
        tap(170, 590);
        wait(3.0);
        tapCard();
        wait(1.0);
        tap(300, 285);
        wait(1.0);
        tap(670, 675);
        wait(0.6);
    }
};

struct WayOut {
    const char* name;
    bool viaNotice;
    float x, y;
    std::function<bool(Node*)> isTarget;
    int frames;  // fade length at 60 frames per second
};

TEST_F(CashMachineTest, EachWayOutFadesToItsScreenForItsTime) {
    const WayOut cases[] = {
        {"Yes", false, 205, 560, is<level_3>, 30},
        {"No", false, 390, 560, is<Level_Screen>, 30},
        {"home", false, 60, 965, is<Main_Screen>, 60},
        {"notice OK", true, 190, 390, is<level_2>, 60},
        {"notice cancel", true, 577, 390, is<Level_Screen>, 60},
    };
    for (const WayOut& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        wait(1.5);
        if (c.viaNotice)
            toNotice();
        else
            toAnotherTransaction();
        Node* before = screen();
        tap(c.x, c.y);
        ASSERT_TRUE(director().isInTransition());
        Node* next = nextScreen();
        EXPECT_NE(next, before);
        EXPECT_TRUE(c.isTarget(next));
        EXPECT_EQ(fadeFrames(), c.frames);
    }
}

TEST_F(CashMachineTest, InsertionCrossFadesTheCardsAndTurnsTheArrowToTheFrame) {
    wait(1.5);  // the arrow beside the card is moving
    ASSERT_TRUE(arrow()->isVisible());
    tapCard();  // frame T
    EXPECT_GT(cardOutside()->getOpacity(), 0);
    EXPECT_LT(cardOutside()->getOpacity(), 255);
    EXPECT_FALSE(arrow()->isVisible());

    frames(28);  // T+28
    EXPECT_GT(cardOutside()->getOpacity(), 0);
    EXPECT_LT(cardInSlot()->getOpacity(), 255);
    frames(1);  // T+29: 0.5 s after the tap
    EXPECT_EQ(cardOutside()->getOpacity(), 0);
    EXPECT_EQ(cardInSlot()->getOpacity(), 255);
    EXPECT_FLOAT_EQ(cardInSlot()->getPositionY(), 550);

    frames(59);  // T+88
    EXPECT_LT(cardInSlot()->getPositionY(), 575);
    frames(1);  // T+89: 1.5 s, in the slot
    EXPECT_FLOAT_EQ(cardInSlot()->getPositionY(), 575);

    frames(17);  // T+106
    EXPECT_FALSE(arrow()->isVisible());
    frames(1);  // T+107: 1.8 s, the turned arrow over the keypad picture
    EXPECT_TRUE(arrow()->isVisible());
    EXPECT_FLOAT_EQ(arrow()->getRotation(), 180);
    EXPECT_FLOAT_EQ(arrow()->getPositionX(), 300);
    EXPECT_LE(arrow()->getPositionY(), 300);
    EXPECT_GT(arrow()->getPositionY(), 260);
}

TEST_F(CashMachineTest, EjectedCardIsOpaqueExactlyOneSecondAfterItStartsOut) {
    typePin(0, 0, 0, 0);
    wait(2.2);
    tap(295, 610);  // withdraw Cash
    wait(2.2);
    tap(170, 590);  // "100", frame A: the card starts out in A+119
    frames(118);
    EXPECT_EQ(cardInSlot()->getOpacity(), 255);
    EXPECT_EQ(cardOutside()->getOpacity(), 0);
    frames(1);  // A+119
    EXPECT_EQ(sounds().back(), "ejectAtm.mp3");
    frames(58);  // A+177
    EXPECT_EQ(cardOutside()->getOpacity(), 0);
    EXPECT_EQ(cardInSlot()->getOpacity(), 255);
    EXPECT_GT(cardInSlot()->getPositionY(), 550);
    frames(1);  // A+178
    EXPECT_EQ(cardOutside()->getOpacity(), 0);
    EXPECT_GT(cardInSlot()->getPositionY(), 550);
    frames(1);  // A+179: 1.0 s after the ejection started (its timer fell due as A+119 ended)
    EXPECT_EQ(cardOutside()->getOpacity(), 255);
    EXPECT_EQ(cardInSlot()->getOpacity(), 0);
    EXPECT_FLOAT_EQ(cardInSlot()->getPositionY(), 550);
}

TEST_F(CashMachineTest, ArrowBouncesBesideTheCardFromOneSecondAfterTheBuild) {
    frames(58);  // 59 frames since the build
    EXPECT_FALSE(arrow()->isVisible());
    frames(1);  // 1.0 s
    EXPECT_TRUE(arrow()->isVisible());
    EXPECT_FLOAT_EQ(arrow()->getRotation(), 0);
    // Targets 2, 3, 1, 2, ...: up beside the card, then back down.
    const float targets[] = {540, 580, 500, 540, 580};
    for (float y : targets) {  // 0.5 s each
        frames(30);
        EXPECT_FLOAT_EQ(arrow()->getPositionY(), y);
    }
    EXPECT_FLOAT_EQ(arrow()->getPositionX(), 560);
}

TEST_F(CashMachineTest, CardTappedBeforeTheArrowShowsGetsOneTurnedArrowFromTheBuildTimer) {
    tapCard();   // 2 frames after the build: the build's arrow timer is still pending
    frames(57);  // 59 frames since the build
    EXPECT_FALSE(arrow()->isVisible());
    frames(1);  // 1.0 s after the build: the build's timer finds the card in
    EXPECT_TRUE(arrow()->isVisible());
    EXPECT_FLOAT_EQ(arrow()->getRotation(), 180);
    for (int i = 0; i < 120; ++i) {  // past 1.8 s after the tap: still a single chain
        frames(1);
        ASSERT_EQ(arrow()->getNumberOfRunningActions(), 1u) << "frame " << i;
    }
}

TEST_F(CashMachineTest, KeypadOpenedBeforeTheTurnedArrowIsDueKeepsTheArrowAway) {
    wait(1.5);  // the build's arrow step is done
    tapCard();
    wait(1.0);
    tapKeypadPicture();
    EXPECT_FALSE(arrow()->isVisible());
    wait(2.0);  // past 1.8 s after the insertion
    EXPECT_FALSE(arrow()->isVisible());
    EXPECT_EQ(arrow()->getNumberOfRunningActions(), 0u);
    key(13);  // keypad closed: the arrow stays away, the keypad picture reacts again
    wait(2.0);
    EXPECT_FALSE(arrow()->isVisible());
}

TEST_F(CashMachineTest, WrongPinTurnsTheTopLabelsRedAndClearTurnsThemWhite) {
    Label* title = labelAt(305, 970);
    Label* value = labelAt(290, 915);
    ASSERT_TRUE(title && value);
    typePin(1, 2, 3, 4);
    EXPECT_EQ(title->getString(), "Please Enter Correct");
    EXPECT_EQ(value->getString(), "PIN Code");
    EXPECT_EQ(title->getColor(), (Color3B{255, 0, 0}));
    EXPECT_EQ(value->getColor(), (Color3B{255, 0, 0}));
    key(14);
    EXPECT_EQ(title->getString(), "Current Balance is:");
    EXPECT_EQ(value->getString(), "0");
    EXPECT_EQ(title->getColor(), Color3B::white());
    EXPECT_EQ(value->getColor(), Color3B::white());
}

TEST_F(CashMachineTest, WrongPinPulsesTheClearKeyUntilItIsPressed) {
    Sprite* clear = nullptr;
    for (Node* layer : screen()->getChildren())
        for (Node* n : layer->getChildren())
            if (auto* k = dynamic_cast<Sprite*>(n); k && k->getFileName() == "14.png") clear = k;
    ASSERT_TRUE(clear);
    typePin(1, 2, 3, 4);
    float least = 10, most = 0;
    for (int f = 0; f < 60; ++f) {
        frames(1);
        least = std::min(least, clear->getScaleX());
        most = std::max(most, clear->getScaleX());
    }
    EXPECT_FLOAT_EQ(least, 1.0f);
    EXPECT_NEAR(most, 1.12f, 0.01f);  // gently larger, and back
    key(14);
    wait(1.0);
    EXPECT_FLOAT_EQ(clear->getScaleX(), 1.0f);
    wait(1.0);
    EXPECT_FLOAT_EQ(clear->getScaleX(), 1.0f);
}

TEST_F(CashMachineTest, CardInTheSlotWigglesWhenTappedAndStaysIn) {
    tapCard();
    wait(2.0);
    sounds();
    const Vec2 before = cardInSlot()->getPosition();
    tap(660, 560);
    EXPECT_EQ(sounds(), std::vector<std::string>{"soft_tap.mp3"});
    float turned = 0;
    for (int f = 0; f < 20; ++f) {
        frames(1);
        turned = std::max(turned, std::fabs(cardInSlot()->getRotation()));
    }
    EXPECT_GT(turned, 3.0f);
    EXPECT_FLOAT_EQ(cardInSlot()->getRotation(), 0.0f);
    EXPECT_EQ(cardInSlot()->getPosition(), before);
    EXPECT_EQ(cardOutside()->getOpacity(), 0);
}

// The display's texts take their part of the glass: a tap far from the words still chooses.
TEST_F(CashMachineTest, MenuRowsAmountsAndAnswersTakeTheirPartOfTheDisplay) {
    typePin(0, 0, 0, 0);
    wait(2.2);
    Label* withdraw = labelAt(295, 610);
    Label* thousand = labelAt(180, 510);
    ASSERT_TRUE(withdraw && thousand && withdraw->isVisible());
    tap(505, 590);  // the right end of the "withdraw Cash" row, 20 below its words
    EXPECT_FALSE(withdraw->isVisible());
    wait(2.3);
    ASSERT_TRUE(thousand->isVisible());
    sounds();
    tap(100, 472);  // the far corner of the cell of "1000"
    EXPECT_EQ(sounds(), std::vector<std::string>{"click.mp3"});
    EXPECT_FALSE(thousand->isVisible());
}

TEST_F(CashMachineTest, YesTakesTheLeftHalfOfItsRow) {
    toAnotherTransaction();
    Label* yes = labelAt(205, 560);
    ASSERT_TRUE(yes && yes->isVisible());
    tap(290, 525);  // beside and below "Yes", short of the middle
    EXPECT_TRUE(director().isInTransition());
    EXPECT_TRUE(is<level_3>(nextScreen()));
}

TEST_F(CashMachineTest, EachNoteKeepsItsFifthPictureOnceOut) {
    typePin(0, 0, 0, 0);
    wait(2.2);
    tap(295, 610);
    wait(2.2);
    tap(430, 590);  // "500"
    wait(3.0);
    int shown = 0;
    for (Node* n : screen()->getChildren())
        if (auto* s = dynamic_cast<Sprite*>(n); s && s->getFileName().rfind("Doller_note_", 0) == 0) {
            EXPECT_EQ(s->getFileName(), "Doller_note_1.png");
            EXPECT_FALSE(s->isVisible());
        }
    tapCard();
    wait(3.5);
    for (Node* n : screen()->getChildren())
        if (auto* s = dynamic_cast<Sprite*>(n);
            s && s->isVisible() && s->getFileName().rfind("Doller_note_", 0) == 0) {
            EXPECT_EQ(s->getFileName(), "Doller_note_5.png");
            ++shown;
        }
    EXPECT_EQ(shown, 5);
    EXPECT_EQ(Store::instance().getIntegerForKey("Current_Balence"), 500);
}

}  // namespace
