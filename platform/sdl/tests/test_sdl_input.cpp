// SPDX-License-Identifier: MIT
// SDL events through the input translator and the director to the game's listeners.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/event.h"
#include "engine/layer.h"
#include "engine/view.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/sdl_input.h"

namespace {

using eng::TouchPhase;

// The window (and so the view's frame) is 384 x 512 pixels for the 768 x 1024 design area.
constexpr int kWinW = 384, kWinH = 512;

// No default case, so a compiler can warn when a new phase is left out; the return after the
// switch only serves values outside the enum.
const char* phaseName(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began:
            return "began";
        case TouchPhase::Moved:
            return "moved";
        case TouchPhase::Ended:
            return "ended";
        case TouchPhase::Cancelled:
            return "cancelled";
    }
    return "?";
}

// Stands in for an edited text box: each call becomes one string in call order, which poll()
// appends to its result.
class Typing : public eng::TextInputTarget {
public:
    std::vector<std::string> got;
    void insertText(const std::string& utf8) override { got.push_back("text " + utf8); }
    void deleteBackward() override { got.push_back("backspace"); }
    void pressReturn() override { got.push_back("return"); }
};

// Each test gets a fresh fixture, so held touches and their numbers never carry over in the
// translator. The director is shared by the whole process and is reset on both sides of a test.
// Held state does last from one poll() to the next within a test, which is how a press, a drag and
// a release can be checked one frame at a time.
class DesktopInput : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director& d = eng::Director::instance();
        d.reset();
        d.setView(std::make_unique<eng::View>("test", eng::Size{kWinW, kWinH}));
        // The design area is twice the frame on both axes, with y counted from the bottom: window
        // (x, y) becomes (2x, 1024 - 2y).
        d.getView()->setDesignResolutionSize(768, 1024, eng::ResolutionPolicy::ExactFit);
        eng::Scene* scene = eng::Scene::create();
        eng::Layer* layer = eng::Layer::create();
        scene->addChild(layer);
        d.runWithScene(scene);

        auto* touches = eng::EventListenerTouchAllAtOnce::create();
        // Makes one listener per phase. The inner lambda copies the phase because the outer
        // parameter is gone by the time the listener runs. A whole batch becomes one line, such as
        // "moved 1@384,256 2@384,768", so tests can tell one batch of two touches from two batches
        // of one.
        auto record = [this](TouchPhase phase) {
            return [this, phase](const eng::TouchBatch& batch, eng::Event*) {
                std::string line = phaseName(phase);
                for (const eng::Touch* t : batch) {
                    char buf[64];
                    // Coordinates are rounded to whole design units, so 384.57 is written as 385.
                    std::snprintf(buf, sizeof buf, " %d@%.0f,%.0f", t->getId(), double(t->getLocation().x),
                                  double(t->getLocation().y));
                    line += buf;
                }
                seen.push_back(line);
            };
        };
        touches->onTouchesBegan = record(TouchPhase::Began);
        touches->onTouchesMoved = record(TouchPhase::Moved);
        touches->onTouchesEnded = record(TouchPhase::Ended);
        touches->onTouchesCancelled = record(TouchPhase::Cancelled);
        d.getEventDispatcher().addEventListenerWithSceneGraphPriority(touches, layer);

        auto* keys = eng::EventListenerKeyboard::create();
        keys->onKeyPressed = [this](int code, eng::Event*) {
            seen.push_back("key down " + std::to_string(code));
        };
        keys->onKeyReleased = [this](int code, eng::Event*) {
            seen.push_back("key up " + std::to_string(code));
        };
        d.getEventDispatcher().addEventListenerWithSceneGraphPriority(keys, layer);
        d.getEventDispatcher().setTextInputTarget(&typing);
        // One frame passes before the test body, so the first poll() is not also the scene's first
        // frame.
        d.tick(1.0 / 60);
    }
    void TearDown() override {
        // Text input is a global switch in SDL; a test that turned it on would otherwise change
        // what the next one sees.
        SDL_StopTextInput();
        // Must happen while the fixture still exists: the listeners hold this, and the text target
        // is the address of a member.
        eng::Director::instance().reset();
    }

    /// The events of one poll, then the frame that delivers them; what the game saw.
    std::vector<std::string> poll(const std::vector<SDL_Event>& events) {
        seen.clear();
        typing.got.clear();
        for (const SDL_Event& e : events) input.handle(e, kWinW, kWinH);
        // Must follow the last event and come before the tick: motions are merged until here, so
        // two in one poll give a single "moved" at the later place.
        input.flush();
        eng::Director::instance().tick(1.0 / 60);
        std::vector<std::string> out = seen;
        // Typed text goes after all touches and keys, so the result does not show how typing was
        // ordered against them.
        for (auto& t : typing.got) out.push_back(t);
        return out;
    }

    // Mind the names: the parameter which is the mouse button and goes to button.button, while
    // mouse is the device id and goes to button.which.
    static SDL_Event button(Uint32 type, int x, int y, Uint8 which = SDL_BUTTON_LEFT, Uint32 mouse = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = which;
        e.button.which = mouse;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    static SDL_Event motion(int x, int y, Uint32 mouse = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.which = mouse;
        e.motion.x = x;
        e.motion.y = y;
        return e;
    }
    // x and y are fractions of the window from its top left corner, not pixels: (0.25, 0.5) is
    // design point (192, 512). The id is SDL's own and differs from the small number the listeners
    // see.
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    // Sets no scancode; keys that are recognised by their place need placed().
    static SDL_Event key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat ? 1 : 0;
        return e;
    }
    /// A key by its place on the keyboard, as a layout may name it.
    static SDL_Event placed(SDL_Scancode place, SDL_Keycode sym, Uint16 mod = KMOD_NONE,
                            bool repeat = false) {
        SDL_Event e = key(SDL_KEYDOWN, sym, repeat);
        e.key.keysym.scancode = place;
        e.key.keysym.mod = mod;
        return e;
    }
    // The two event types keep their text in different union members with their own sizes. Text
    // that fills the array is cut to one byte less than its size; shorter text is padded with
    // zeros by strncpy.
    static SDL_Event text(Uint32 type, const char* utf8) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_TEXTINPUT)
            std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        else
            std::strncpy(e.edit.text, utf8, sizeof e.edit.text - 1);
        return e;
    }

    using V = std::vector<std::string>;
    std::vector<std::string> seen;
    Typing typing;
    // Constructed with the fixture, before SetUp() gives the director a view, so the constructor
    // cannot rely on one being there.
    desktop::InputTranslator input{eng::Director::instance()};
};

}  // namespace

TEST_F(DesktopInput, TheLeftButtonIsTouchZeroInDesignSpace) {
    // Window pixel (100, 128) of 384 x 512 is design point (200, 768).
    EXPECT_EQ(poll({button(SDL_MOUSEBUTTONDOWN, 100, 128)}), V{"began 0@200,768"});
    // Only the second motion counts: (120, 148) gives (240, 1024 - 296).
    EXPECT_EQ(poll({motion(110, 138), motion(120, 148)}), V{"moved 0@240,728"});  // the last place
    EXPECT_EQ(poll({button(SDL_MOUSEBUTTONUP, 120, 148)}), V{"ended 0@240,728"});
    EXPECT_EQ(poll({motion(130, 158)}), V{});  // no button: no touch
}

TEST_F(DesktopInput, OtherButtonsAndTheMouseCopiesOfFingersAreNotTouches) {
    EXPECT_EQ(poll({button(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT),
                    button(SDL_MOUSEBUTTONUP, 10, 10, SDL_BUTTON_RIGHT)}),
              V{});
    // SDL also reports fingers as a mouse with this id. Taking those events as well would turn one
    // finger into two touches.
    EXPECT_EQ(poll({button(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
                    motion(20, 20, SDL_TOUCH_MOUSEID),
                    button(SDL_MOUSEBUTTONUP, 20, 20, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)}),
              V{});
    EXPECT_EQ(poll({button(SDL_MOUSEBUTTONUP, 20, 20)}), V{});  // an end without a start
}

TEST_F(DesktopInput, AClickWithinOneFrameIsABeganThenAnEnded) {
    // The parentheses around V{...} are needed once it holds a comma, since braces do not stop the
    // macro from splitting its arguments there.
    EXPECT_EQ(poll({button(SDL_MOUSEBUTTONDOWN, 192, 256), button(SDL_MOUSEBUTTONUP, 192, 256)}),
              (V{"began 0@384,512", "ended 0@384,512"}));
    // Two clicks in one frame stay two clicks, in order.
    EXPECT_EQ(poll({button(SDL_MOUSEBUTTONDOWN, 0, 0), button(SDL_MOUSEBUTTONUP, 0, 0),
                    button(SDL_MOUSEBUTTONDOWN, 384, 512), button(SDL_MOUSEBUTTONUP, 384, 512)}),
              (V{"began 0@0,1024", "ended 0@0,1024", "began 0@768,0", "ended 0@768,0"}));
}

TEST_F(DesktopInput, FingersThatMoveTogetherComeAsOneBatch) {
    // Number 0 belongs to the mouse, so fingers count from 1, whatever ids SDL gives them.
    EXPECT_EQ(poll({finger(SDL_FINGERDOWN, 71, 0.25f, 0.5f), finger(SDL_FINGERDOWN, 93, 0.75f, 0.25f)}),
              V{"began 1@192,512 2@576,768"});
    // Finger 71 moves twice but appears once, at its last place: 0.75 down the window is 1024 -
    // 768 = 256.
    EXPECT_EQ(poll({finger(SDL_FINGERMOTION, 71, 0.5f, 0.5f), finger(SDL_FINGERMOTION, 93, 0.5f, 0.25f),
                    finger(SDL_FINGERMOTION, 71, 0.5f, 0.75f)}),
              V{"moved 1@384,256 2@384,768"});
    EXPECT_EQ(poll({finger(SDL_FINGERUP, 71, 0.5f, 0.75f)}), V{"ended 1@384,256"});
    // The free number is given to the next finger; a finger never seen going down is ignored.
    EXPECT_EQ(poll({finger(SDL_FINGERDOWN, 5, 0, 0), finger(SDL_FINGERUP, 777, 0, 0)}), V{"began 1@0,1024"});
    // The batch follows the order of the events, not of the numbers: finger 93 kept number 2 and
    // was lifted first.
    EXPECT_EQ(poll({finger(SDL_FINGERUP, 93, 1, 1), finger(SDL_FINGERUP, 5, 0, 0)}),
              V{"ended 2@768,0 1@0,1024"});
}

TEST_F(DesktopInput, MouseAndFingersAreSeparateTouches) {
    EXPECT_EQ(poll({button(SDL_MOUSEBUTTONDOWN, 0, 512), finger(SDL_FINGERDOWN, 1, 1, 0)}),
              V{"began 0@0,0 1@768,1024"});
    // Touches in different phases cannot share a batch, so this gives two lines where the two
    // presses above gave one.
    EXPECT_EQ(poll({button(SDL_MOUSEBUTTONUP, 0, 512), finger(SDL_FINGERMOTION, 1, 0.5f, 0)}),
              (V{"ended 0@0,0", "moved 1@384,1024"}));
}

TEST_F(DesktopInput, LosingTheWindowCancelsEveryTouchThatIsDown) {
    poll({button(SDL_MOUSEBUTTONDOWN, 10, 20), finger(SDL_FINGERDOWN, 4, 0.5f, 0.5f)});
    ASSERT_TRUE(input.anyTouchDown());
    seen.clear();
    input.cancelAll();
    // cancelAll() leaves the cancellations to the next frame. poll() empties the record first, so
    // anything delivered during the call itself would be lost and this would fail.
    EXPECT_EQ(poll({}), V{"cancelled 0@20,984 1@384,512"});
    EXPECT_FALSE(input.anyTouchDown());
    // The real releases may still arrive after a cancel; the touches are already forgotten, so
    // they must not end a second time.
    EXPECT_EQ(poll({button(SDL_MOUSEBUTTONUP, 10, 20), finger(SDL_FINGERUP, 4, 0.5f, 0.5f)}), V{});
}

TEST_F(DesktopInput, EscapeAndBackAreTheBackKey) {
    // Three events give two lines because the repeat of a held key is dropped. Both keys reach the
    // game as code 6.
    EXPECT_EQ(poll({key(SDL_KEYDOWN, SDLK_ESCAPE), key(SDL_KEYDOWN, SDLK_ESCAPE, true),
                    key(SDL_KEYUP, SDLK_ESCAPE)}),
              (V{"key down 6", "key up 6"}));
    EXPECT_EQ(poll({key(SDL_KEYDOWN, SDLK_AC_BACK), key(SDL_KEYUP, SDLK_AC_BACK)}),
              (V{"key down 6", "key up 6"}));
    // Other keys do not reach the keyboard listeners at all.
    EXPECT_EQ(poll({key(SDL_KEYDOWN, SDLK_a), key(SDL_KEYUP, SDLK_a), key(SDL_KEYDOWN, SDLK_SPACE)}), V{});
}

TEST_F(DesktopInput, TypingReturnAndBackspaceGoToTheTextBox) {
    // Seven events give six entries: a held Backspace goes on deleting, a held Return counts once,
    // and the keypad's Enter is a Return.
    EXPECT_EQ(
        poll({text(SDL_TEXTINPUT, "Mi"), text(SDL_TEXTINPUT, "\xC3\xA4"), key(SDL_KEYDOWN, SDLK_BACKSPACE),
              key(SDL_KEYDOWN, SDLK_BACKSPACE, true), key(SDL_KEYDOWN, SDLK_RETURN),
              key(SDL_KEYDOWN, SDLK_RETURN, true), key(SDL_KEYDOWN, SDLK_KP_ENTER)}),
        (V{"text Mi", "text \xC3\xA4", "backspace", "backspace", "return", "return"}));
}

TEST_F(DesktopInput, WithNoTextBoxEditedTheDigitKeysStillTypeDigits) {
    SDL_StopTextInput();  // as the desktop keeps it while no text box is edited
    // The number row by place (an AZERTY "&" key is 1) and the keypad; held keys, Ctrl, Alt and
    // other keys type nothing.
    EXPECT_EQ(poll({placed(SDL_SCANCODE_5, SDLK_5), placed(SDL_SCANCODE_1, SDLK_AMPERSAND),
                    placed(SDL_SCANCODE_KP_4, SDLK_KP_4), placed(SDL_SCANCODE_0, SDLK_0),
                    placed(SDL_SCANCODE_KP_0, SDLK_KP_0), placed(SDL_SCANCODE_9, SDLK_9, KMOD_NONE, true),
                    placed(SDL_SCANCODE_2, SDLK_2, KMOD_LCTRL), placed(SDL_SCANCODE_3, SDLK_3, KMOD_RALT),
                    placed(SDL_SCANCODE_A, SDLK_a), key(SDL_KEYUP, SDLK_5)}),
              (V{"text 5", "text 1", "text 4", "text 0", "text 0"}));
    // While text input is on, the digits come as SDL's text alone, never twice.
    SDL_StartTextInput();
    // Some environments cannot switch text input on; the remaining check would mean nothing there,
    // so the test is skipped rather than failed.
    if (!SDL_IsTextInputActive()) GTEST_SKIP() << "text input cannot be switched on here";
    // One key press yields both events here. If the key typed too, the result would hold "text 5"
    // twice.
    EXPECT_EQ(poll({placed(SDL_SCANCODE_5, SDLK_5), text(SDL_TEXTINPUT, "5")}), V{"text 5"});
}

TEST_F(DesktopInput, KeysThatAnInputMethodIsComposingWithStayWithIt) {
    SDL_StartTextInput();
    if (!SDL_IsTextInputActive()) GTEST_SKIP() << "text input cannot be switched on here";
    // The editing event opens a composition, so the Backspace and Return after it are the input
    // method's and give nothing. The committed text closes it, and the next Return reaches the
    // text box again.
    EXPECT_EQ(
        poll({text(SDL_TEXTEDITING, "ka"), key(SDL_KEYDOWN, SDLK_BACKSPACE), key(SDL_KEYDOWN, SDLK_RETURN),
              text(SDL_TEXTINPUT, "\xE3\x81\x8B"), key(SDL_KEYDOWN, SDLK_RETURN)}),
        (V{"text \xE3\x81\x8B", "return"}));
}

// The cases fix the rounding too. The side goes to the nearest pixel: 1001 high gives 750.75, so
// 751 wide. The left margin is rounded down: (1000 - 751) / 2 = 124. An empty window must give an
// empty area.
TEST(Letterbox, TheLargest3To4AreaCentred) {
    struct Case {
        int w, h;
        SDL_Rect game;
    } cases[] = {
        {1600, 900, {462, 0, 675, 900}},   {1920, 1080, {555, 0, 810, 1080}},
        {768, 1024, {0, 0, 768, 1024}},    {600, 1000, {0, 100, 600, 800}},
        {301, 400, {0, 0, 300, 400}},      {1001, 1000, {125, 0, 750, 1000}},
        {1000, 1001, {124, 0, 751, 1001}}, {0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const SDL_Rect r = desktop::letterbox(c.w, c.h);
        EXPECT_EQ(r.x, c.game.x);
        EXPECT_EQ(r.y, c.game.y);
        EXPECT_EQ(r.w, c.game.w);
        EXPECT_EQ(r.h, c.game.h);
        if (c.w > 0) {
            // One pixel of width changes the difference by 4, hence the limit; 751 x 1001 gives
            // 3004 - 3003 = 1.
            EXPECT_LE(std::abs(r.w * 4 - r.h * 3), 4);  // 3:4 within a pixel
        }
    }
}

// The third argument swaps the shape to 4:3. 800 x 700 is limited by its width: 600 high, with 50
// left above and below.
TEST(Letterbox, TheLargest4To3AreaCentredWhenTurned) {
    struct Case {
        int w, h;
        SDL_Rect game;
    } cases[] = {
        {1366, 768, {171, 0, 1024, 768}}, {1600, 900, {200, 0, 1200, 900}}, {1024, 768, {0, 0, 1024, 768}},
        {1000, 600, {100, 0, 800, 600}},  {800, 700, {0, 50, 800, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const SDL_Rect r = desktop::letterbox(c.w, c.h, true);
        EXPECT_EQ(r.x, c.game.x);
        EXPECT_EQ(r.y, c.game.y);
        EXPECT_EQ(r.w, c.game.w);
        EXPECT_EQ(r.h, c.game.h);
    }
}

// The shop turned in a 1366 x 768 window: the game is 1024 x 768 at x 171 and a click there
// reaches the design point under it through the turn.
TEST_F(DesktopInput, TurnedViewTakesClicksThroughTheTurn) {
    eng::View* view = eng::Director::instance().getView();
    // Frame and design area have the same size once turned, so one pixel is one design unit and
    // the numbers below show only the offset and the turn.
    view->setFrameSize({1024, 768});
    view->setTurned(true);
    input.setGameArea(desktop::letterbox(1366, 768, true));
    // Design (574, 711) stands at window (171 + 1024 - 711, 768 - 574).
    EXPECT_EQ(poll({button(SDL_MOUSEBUTTONDOWN, 484, 194), button(SDL_MOUSEBUTTONUP, 484, 194)}),
              (V{"began 0@574,711", "ended 0@574,711"}));
    EXPECT_EQ(poll({button(SDL_MOUSEBUTTONDOWN, 100, 400)}), V{});  // on a bar
    view->setTurned(false);
}

// A 1600 x 900 window: the game is 675 x 900 at x 462; the view's frame is the game.
TEST_F(DesktopInput, TouchesStartOnlyOnTheGameAndAreMeasuredFromItsCorner) {
    eng::Director::instance().getView()->setFrameSize({675, 900});
    input.setGameArea(desktop::letterbox(1600, 900));
    // The place of the press decides. Moving onto the game with the button held does not start a
    // touch late, so the release there ends nothing.
    EXPECT_EQ(
        poll({button(SDL_MOUSEBUTTONDOWN, 100, 450), motion(600, 450), button(SDL_MOUSEBUTTONUP, 600, 450)}),
        V{});  // began on a bar: no touch at all
    // The same rule for a finger: pressed on a bar, it stays ignored even when lifted over the
    // game.
    EXPECT_EQ(poll({finger(SDL_FINGERDOWN, 7, 1500.0f / 1600, 0.5f), finger(SDL_FINGERUP, 7, 0.5f, 0.5f)}),
              V{});
    // Window x 800 is game x 338 (design 384.6); a drag may leave the game and still ends.
    EXPECT_EQ(poll({button(SDL_MOUSEBUTTONDOWN, 800, 450)}), V{"began 0@385,512"});
    // 1137 - 462 = 675 is the right edge of the game, design x 768; window y 0 is the top, 1024.
    EXPECT_EQ(poll({motion(1137, 0)}), V{"moved 0@768,1024"});
    // Positions are not clamped once a touch is down: (1500 - 462) * 768 / 675 is about 1181, well
    // beyond the 768 wide design area.
    EXPECT_EQ(poll({button(SDL_MOUSEBUTTONUP, 1500, 900)}), V{"ended 0@1181,0"});
}
