// SPDX-License-Identifier: MIT
// The grown-ups' gate and the in-game dialogs: answers, input only to the top layer, the game
// running on under it, and the game's own random sequence left alone.
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/GameDialog.h"
#include "app/GrownUpGate.h"
#include "engine/action.h"
#include "engine/label.h"
#include "engine/random.h"
#include "engine/renderer.h"
#include "engine/sprite.h"
#include "screen_fixture.h"

using namespace eng;

namespace {

// Walks the tree depth first and appends a node's own text before those of its children, so the
// strings come out in tree order. It adds to out without clearing it. The node must not be null,
// because its children are read at once; overlayTexts checks that before calling.
void collectTexts(Node* n, std::vector<std::string>& out) {
    if (auto* l = dynamic_cast<Label*>(n)) out.push_back(l->getString());
    for (Node* c : n->getChildren()) collectTexts(c, out);
}

// Fixture that watches both sides of an overlay. Listeners on the scene's layer log what reaches
// the game in sceneTouches, while the gate's callbacks write to outcome. A test can then show that
// an overlay took some input by finding its effect in outcome and nothing in sceneTouches.
class OverlayTest : public ScreenTest {
protected:
    // Besides running before each test, this is called again for each case of the dialog test, so
    // it has to build a complete new layer with its listeners. It does not clear sceneTouches.
    void SetUp() override {
        ScreenTest::SetUp();
        layer = runLayer();
        auto* l = EventListenerTouchAllAtOnce::create();
        l->onTouchesBegan = [this](const TouchBatch&, Event*) { sceneTouches.push_back("began"); };
        l->onTouchesEnded = [this](const TouchBatch&, Event*) { sceneTouches.push_back("ended"); };
        l->onTouchesCancelled = [this](const TouchBatch&, Event*) { sceneTouches.push_back("cancelled"); };
        director().getEventDispatcher().addEventListenerWithSceneGraphPriority(l, layer);
        auto* k = EventListenerKeyboard::create();
        k->onKeyReleased = [this](int, Event*) { sceneTouches.push_back("key"); };
        director().getEventDispatcher().addEventListenerWithSceneGraphPriority(k, layer);
        frames(1);
    }

    // Reads the topmost overlay alone, so a dialog lying under a gate adds nothing. Without an
    // overlay the result is empty.
    std::vector<std::string> overlayTexts() {
        std::vector<std::string> t;
        if (Node* o = director().getTopOverlay()) collectTexts(o, t);
        return t;
    }
    /// The two factors of the question shown, read from the gate's texts.
    std::pair<int, int> question() {
        for (const std::string& s : overlayTexts()) {
            int a = 0, b = 0;
            // sscanf returns the number of values converted, so a title or a key label gives less
            // than 2 and the search goes on. "17 × 6 = ?" gives {17, 6}. A change to the wording
            // or spacing of the gate's question has to be made here too.
            if (std::sscanf(s.c_str(), "%d \u00d7 %d = ?", &a, &b) == 2) return {a, b};
        }
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded and the test carries on with {0, 0}.
        ADD_FAILURE() << "no question on the gate";
        return {0, 0};
    }
    // Goes through a real tap at the place the gate reports for the key, so hit testing is covered
    // as well. Digits stand for themselves; the tests use 'K' for OK, 'D' for delete and 'C' for
    // cancel.
    void press(char key) {
        const Vec2 p = tavrin::grownUpGateButton(key);
        tap(p.x, p.y);
    }
    void type(const std::string& digits) {
        for (char c : digits) press(c);
    }
    // The callbacks append to outcome instead of setting it, so a second call would show up as
    // "passedpassed" or "passedfailed". Tests that open several gates must clear outcome in
    // between or expect the joined text.
    void showGate() {
        tavrin::showGrownUpGate(
            [this] {
                outcome += "passed";
                goneAtCallback = director().getTopOverlay() == nullptr;
            },
            [this] {
                outcome += "failed";
                goneAtCallback = director().getTopOverlay() == nullptr;
            });
        frames(1);
    }

    Layer* layer = nullptr;
    std::vector<std::string> sceneTouches;
    std::string outcome;
    // Whether the overlay had already been removed when the callback ran, so that a callback may
    // open another overlay or change the scene without the gate in its way.
    bool goneAtCallback = false;
};

TEST_F(OverlayTest, GateAsksAMultiplicationAGrownUpKnows) {
    showGate();
    const std::vector<std::string> texts = overlayTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Ask a grown-up:"), texts.end());
    const auto [a, b] = question();
    // With these ranges the products run from 12 x 3 = 36 to 19 x 9 = 171, so an answer has two or
    // three digits.
    EXPECT_TRUE(a >= 12 && a <= 19 && b >= 3 && b <= 9) << a << " x " << b;
}

TEST_F(OverlayTest, GateOpensOnlyForTheRightAnswer) {
    struct Case {
        const char* name;
        // Gets the right product for the question on show and plays one way of answering, from the
        // first key to the one that ends the gate.
        std::function<void(int answer)> act;
        const char* outcome;
    };
    const Case cases[] = {
        {"right answer, OK",
         [this](int answer) {
             type(std::to_string(answer));
             press('K');
         },
         "passed"},
        {"right answer typed, Return",
         [this](int answer) {
             // Text from a keyboard is queued, not tapped, so nothing happens until the next frame
             // handles the queue.
             director().queueText(std::to_string(answer));
             director().queueTextReturn();
             frames(1);
         },
         "passed"},
        {"a slip mended with delete",
         [this](int answer) {
             // For 17 x 6 this types 1021, and delete takes the last digit off again, which leaves
             // 102.
             type(std::to_string(answer) + "1");
             press('D');
             press('K');
         },
         "passed"},
        {"answer plus one",
         [this](int answer) {
             // This case and the next are the two wrong answers of the table. Three wrong ones
             // without a right one between them close the gate for a minute, and then question()
             // would find nothing to read, so take care when adding cases here.
             type(std::to_string(answer + 1));
             press('K');
         },
         "failed"},
        {"a digit too many",
         [this](int answer) {
             type(std::to_string(answer) + "0");
             press('K');
         },
         "failed"},
        {"cancel", [this](int) { press('C'); }, "failed"},
        {"cancel after the right answer",
         [this](int answer) {
             type(std::to_string(answer));
             press('C');
         },
         "failed"},
        {"back key",
         [this](int) {
             // The scene's key listener reacts to the release, so the release is the half that
             // must not get through to the game.
             director().queueKey(KEY_BACK, true);
             director().queueKey(KEY_BACK, false);
             frames(1);
         },
         "failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both results are left over from the case before and have to be reset, or an appended
        // outcome would not match.
        outcome.clear();
        goneAtCallback = false;
        showGate();
        const auto [a, b] = question();
        c.act(a * b);
        EXPECT_EQ(outcome, c.outcome);  // exactly one callback
        EXPECT_TRUE(goneAtCallback);
        EXPECT_EQ(director().getTopOverlay(), nullptr);
        // Two more frames give a late second callback the chance to show itself before outcome is
        // compared again.
        frames(2);
        EXPECT_EQ(outcome, c.outcome);
    }
    // The streamed part is evaluated just when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(sceneTouches.empty()) << sceneTouches.front();
}

TEST_F(OverlayTest, ThreeWrongAnswersCloseTheGateForAMinute) {
    // Compares whole labels, not parts of them, so "Try again in 1 second" does not match a label
    // that ends in "seconds".
    auto has = [this](const std::string& text) {
        const std::vector<std::string> t = overlayTexts();
        return std::find(t.begin(), t.end(), text) != t.end();
    };
    for (int i = 0; i < 3; ++i) {
        showGate();
        const auto [a, b] = question();
        type(std::to_string(a * b + 1));
        press('K');
    }
    EXPECT_EQ(outcome, "failedfailedfailed");
    // The tolerance allows for the frames that have run since the third wrong answer.
    EXPECT_NEAR(tavrin::grownUpGateClosedFor(), 60, 0.1);
    outcome.clear();
    showGate();
    EXPECT_TRUE(has("Ask a grown-up:"));
    EXPECT_TRUE(has("Try again in 60 seconds"));
    type("1");  // no question: keys do nothing
    press('K');
    EXPECT_EQ(outcome, "");
    // Of the 60 seconds less than one is left now, and the text has to change to the singular.
    wait(59);
    EXPECT_TRUE(has("Try again in 1 second"));
    wait(1);
    // No new gate was opened: the one on show has replaced its waiting text with a question by
    // itself.
    const auto [a, b] = question();  // the time is up: a question in its place
    type(std::to_string(a * b));
    press('K');
    EXPECT_EQ(outcome, "passed");
    // A right answer starts the count of wrong ones again.
    for (int i = 0; i < 2; ++i) {
        outcome.clear();
        showGate();
        const auto [c, d] = question();
        type(std::to_string(c * d + 1));
        press('K');
    }
    // Two wrong answers since the right one are below the limit of three. Had the earlier three
    // still counted, the gate would be closed here.
    EXPECT_EQ(tavrin::grownUpGateClosedFor(), 0);
}

TEST_F(OverlayTest, GateWaitsForAnAnswerAndIgnoresTapsBesideItsKeys) {
    showGate();
    press('K');     // nothing typed: not an answer
    tap(30, 1000);  // the darkened game around the card
    tap(384, 895);  // the title
    wait(5);
    EXPECT_EQ(outcome, "");
    EXPECT_NE(director().getTopOverlay(), nullptr);
    // The darkened area takes touches as well as the card, so taps outside the card do not reach
    // the game.
    EXPECT_TRUE(sceneTouches.empty());
}

TEST_F(OverlayTest, EveryGateAsksANewQuestion) {
    // No gate can show 0 x 0, so the first comparison holds. After that a question is compared
    // with the one just before it; an older one may come back.
    std::pair<int, int> last{0, 0};
    for (int i = 0; i < 20; ++i) {
        showGate();
        const auto q = question();
        EXPECT_NE(q, last);
        last = q;
        // Twenty cancels in a row still leave a question on the next gate, so a cancel is not
        // counted as a wrong answer.
        press('C');
    }
}

TEST_F(OverlayTest, GateLeavesTheGamesRandomSequenceAlone) {
    // The first number after seeding is the reference. The same seed is then set again and two
    // gates are opened before drawing; a single draw by a gate from the game's generator would
    // shift the sequence. The wide range makes a chance match very unlikely.
    seedRandom(42);
    const int first = randomInt(0, 1 << 30);
    seedRandom(42);
    showGate();
    press('C');
    showGate();
    EXPECT_EQ(randomInt(0, 1 << 30), first);
}

TEST_F(OverlayTest, TheGameRunsOnUnderTheGateAndGetsNoInput) {
    Sprite* s = Sprite::create("overlay_shade.png");
    layer->addChild(s);
    s->runAction(MoveTo::create(1.0, {600, 0}));
    // A touch that began on the game before the gate came ends there as cancelled.
    const Vec2 px = director().getView()->designToView({100, 100});
    director().queueTouches(TouchPhase::Began, {{0, px}});
    // Delivers the touch to the scene before the gate exists; queued together with the gate, it
    // would not have begun on the game.
    frames(1);
    showGate();
    director().queueTouches(TouchPhase::Ended, {{0, px}});
    director().queueKey(KEY_BACK, false);  // the gate's: it is cancelled
    frames(1);
    EXPECT_EQ(outcome, "failed");
    wait(1);
    // The move lasts one second and started before the gate opened. Reaching its end shows that
    // actions are updated while an overlay is up.
    EXPECT_EQ(s->getPositionX(), 600);
    EXPECT_EQ(sceneTouches, (std::vector<std::string>{"began", "cancelled"}));
    // Gone, the game takes taps again.
    tap(100, 100);
    EXPECT_EQ(sceneTouches.back(), "ended");
}

TEST_F(OverlayTest, GateIsDrawnOverTheGame) {
    Sprite* white = Sprite::create("overlay_shade.png");  // a white game
    white->setAnchorPoint({0, 0});
    white->setScale(128);
    layer->addChild(white);
    SoftwareRenderer r(96, 128);
    director().drawFrame(r);
    // A copy, because the renderer is drawn into again below and its pixels are then those of the
    // second picture.
    const std::vector<uint8_t> before = r.pixels();
    showGate();
    director().drawFrame(r);
    // Four bytes per pixel, row after row, 96 pixels to a row: (1, 1) starts at byte (96 + 1) * 4
    // = 388. The pointer is good as long as the vector is.
    auto px = [](const std::vector<uint8_t>& p, int x, int y) {
        return &p[(size_t(y) * 96 + size_t(x)) * 4];
    };
    // A corner of the window is darkened, the middle of the card is light.
    EXPECT_EQ(px(before, 1, 1)[0], 255);
    EXPECT_LT(px(r.pixels(), 1, 1)[0], 130);
    EXPECT_GT(px(r.pixels(), 48, 20)[0], 200);
}

TEST_F(OverlayTest, DialogAnswersByButtonReturnAndBack) {
    struct Case {
        const char* name;
        // The answers are button indexes that Return and the back key stand for. A backAnswer of
        // -1 means that the back key does not answer.
        int count, returnAnswer, backAnswer;
        std::function<void(int count)> act;
        int answer;  // -1: the dialog stays
    };
    auto tapButton = [this](int i) {
        // The returned function is run later, from the table, so it holds the index by value. The
        // place of a button depends on how many there are, which is why the count is passed when
        // it runs.
        return [this, i](int count) {
            const Vec2 p = tavrin::gameDialogButton(i, count);
            tap(p.x, p.y);
        };
    };
    auto back = [this](int) {
        director().queueKey(KEY_BACK, false);
        frames(1);
    };
    const Case cases[] = {
        {"first of two", 2, 0, 1, tapButton(0), 0},
        {"second of two", 2, 0, 1, tapButton(1), 1},
        {"third of three", 3, 0, 2, tapButton(2), 2},
        {"return", 3, 0, 2,
         [this](int) {
             director().queueTextReturn();
             frames(1);
         },
         0},
        {"back", 3, 0, 2, back, 2},
        {"back without a back answer", 2, 0, -1, back, -1},
        {"a tap beside the buttons", 2, 0, 1, [this](int) { tap(384, 100); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases with answer -1 leave their dialog open, and its callback refers to the answers of
        // that round, which are gone by now. Resetting the director first keeps the old dialog
        // from taking part in the next case.
        director().reset();
        EngineTest::SetUp();
        SetUp();
        std::vector<int> answers;
        std::vector<std::string> labels = {"Yes", "No", "Later"};
        // Keeps the first labels: a count of 2 leaves "Yes" and "No".
        labels.resize(size_t(c.count));
        tavrin::showGameDialog("Do you want\nto quit?", labels, c.returnAnswer, c.backAnswer,
                               [&answers, this](int a) {
                                   answers.push_back(a);
                                   EXPECT_EQ(director().getTopOverlay(), nullptr);
                               });
        frames(1);
        const std::vector<std::string> texts = overlayTexts();
        for (const std::string& l : labels) EXPECT_NE(std::find(texts.begin(), texts.end(), l), texts.end());
        c.act(c.count);
        frames(1);
        if (c.answer < 0) {
            EXPECT_TRUE(answers.empty());
            EXPECT_NE(director().getTopOverlay(), nullptr);
        } else {
            // Comparing the whole list also proves that the dialog answered once and not twice.
            EXPECT_EQ(answers, std::vector<int>{c.answer});
        }
        EXPECT_TRUE(sceneTouches.empty());
    }
}

TEST_F(OverlayTest, AGateOverADialogTakesTheInputUntilItGoes) {
    int dialogAnswer = -1;
    tavrin::showGameDialog("Quit?", {"Yes", "No"}, 0, 1, [&](int a) { dialogAnswer = a; });
    // Opened second, the gate is the top overlay. One back release goes to one overlay: the first
    // fails the gate, and the dialog gets its back answer, 1, from the second.
    showGate();
    director().queueKey(KEY_BACK, false);  // the gate's
    frames(1);
    EXPECT_EQ(outcome, "failed");
    EXPECT_EQ(dialogAnswer, -1);
    director().queueKey(KEY_BACK, false);  // now the dialog's
    frames(1);
    EXPECT_EQ(dialogAnswer, 1);
    EXPECT_TRUE(sceneTouches.empty());
}

}  // namespace
