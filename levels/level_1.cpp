// SPDX-License-Identifier: MIT
#include "level_1.h"

#include "app/Language.h"
#include "app/ReadAloud.h"
#include "app/StoreKeys.h"
#include "app/Taps.h"
#include "engine/action.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/sprite.h"

using namespace eng;

namespace {

// Runs the card screen: a name page, and a PIN page with a keypad that slides in beside it. A
// touch takes a short lock and goes to keyPressed, which fills the PIN through digitEntry and then
// completionCheck; keypad taps during the lock wait in keptTaps for touchesBackOn. The store holds
// one flag for each filled place, and password_reset once all four are filled. Typed digits live
// in pinDigits and reach the store only with the confirm key, while entryComplete tells a PIN
// typed in this stay from a saved one.
std::string placeKey(int place) { return indexedKey(keys::Pssword_bool_fmt, place); }
std::string digitKey(int place) { return indexedKey(keys::Pssword_fmt, place); }

// Keypad grid: key number -> place.
struct KeyPlace {
    int key;
    float x, y;
};
// Each key from 1 to 16 needs an entry: init looks every number up here and uses the result
// without a null check. The number also names the key's picture, so key 13 shows "13.png".
constexpr KeyPlace kKeypad[16] = {
    {1, 130, 660},  {2, 260, 660},  {3, 390, 660},  {13, 590, 660},  //
    {4, 130, 560},  {5, 260, 560},  {6, 390, 560},  {14, 590, 560},  //
    {7, 130, 460},  {8, 260, 460},  {9, 390, 460},  {15, 590, 460},  //
    {10, 130, 360}, {11, 260, 360}, {12, 390, 360}, {16, 590, 360},
};

// Keys 10, 12 and 15 have no action in keyPressed: they enter no digit and only show the press
// effect.
constexpr int kCancelKey = 13, kClearKey = 14, kConfirmKey = 16;
// The name box: 33 characters, and no more bytes than this (a name of emoji families fits).
constexpr int kNameBytes = 1024;

/// Where the next page waits: beyond the side reading goes to.
float nextPageX() { return 768 - 2 * readingX(0); }

/// The digit a key enters, or -1 for keys that enter none.
int digitOfKey(int key) {
    if (key >= 1 && key <= 9) return key;
    // Zero sits in the middle of the bottom row, as key 11, so key 10 is not a digit.
    if (key == 11) return 0;
    return -1;
}

}  // namespace

bool level_1::init() {
    if (!Layer::init()) return false;

    auto* listener = EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [this](const TouchBatch& t, Event* e) { onTouchesBegan(t, e); };
    listener->onTouchesMoved = [this](const TouchBatch& t, Event* e) { onTouchesMoved(t, e); };
    listener->onTouchesEnded = [this](const TouchBatch& t, Event* e) { onTouchesEnded(t, e); };
    Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, this);

    backgroundSprite = addSprite(this, "play_bg.png", at(384, 512));
    // The arrows point the way the pages read: back to where reading starts, next to where it
    // goes (mirrored, with the pages' slide, in a game that reads right to left).
    const bool rtl = readingX(0) != 0;
    backButton = addSprite(this, "back.png", at(readingX(84), 962));
    backButton->setRotation(rtl ? 180 : 0);
    nextButton = addSprite(this, "back.png", at(readingX(687), 962));
    nextButton->setRotation(rtl ? 0 : 180);
    // Stays hidden until editBoxReturn, so the name box comes before the PIN page.
    nextButton->setVisible(false);

    namePage = Layer::create();
    namePage->setPosition(at(0, 0));
    addChild(namePage, 0);
    pinPage = Layer::create();
    // If readingX(0) is 0 the page waits at x 768, to the right; if it is 768 the page waits at
    // -768, to the left.
    pinPage->setPosition(at(nextPageX(), 0));
    addChild(pinPage, 0);

    nameTitle = addSprite(namePage, "your_name.png", at(395, 862));
    cardSprite = addSprite(namePage, "ATM_Card.png", at(384, 512));

    nameBox = TextBox::create({381, 57}, "inputBox.png");
    nameBox->setPosition(252, 49);
    nameBox->setFont("Arial", 30);
    // TRANSLATORS: grey hint in the empty name box on the bank card; about 250 pixels at 30.
    nameBox->setPlaceHolder(tr("Enter Your Name"));
    nameBox->setPlaceholderFontColor(Color3B::white());
    nameBox->setMaxLength(33);
    nameBox->setMaxBytes(kNameBytes);
    nameBox->setTouchMargin(20, 16.5f);  // 421 x 90, within the card
    nameBox->setReturnType(KeyboardReturnType::Done);
    nameBox->setInputMode(InputMode::SingleLine);
    nameBox->setDelegate(this);
    // A child of the card, so the box's position above is in the card's coordinates, not the
    // page's.
    cardSprite->addChild(nameBox, 0);

    pinTitle = addSprite(pinPage, "your_pin.png", at(395, 862));
    const float digitX[4] = {270, 320, 370, 420};
    for (int p = 1; p <= 4; ++p) {
        Label* l = Label::createWithTTF("0", "DUSTY Muffin.ttf", 50);
        l->setMaxWidth(50);  // one digit's step
        l->setPosition(at(digitX[p - 1], 785));
        l->setTextColor({0, 0, 0, 255});
        l->setVisible(false);
        pinPage->addChild(l, 0);
        // Places count from 1 here, in pinDigits and in the store keys, so digitX needs p - 1.
        pinDigitLabels[p] = l;
    }
    keypadBoard = addSprite(pinPage, "bords.png", at(384, 512));
    for (int key = 1; key <= 16; ++key) {
        const KeyPlace* place = nullptr;
        for (const KeyPlace& k : kKeypad)
            if (k.key == key) place = &k;
        std::string file = indexedKey("%d.png", key);
        keySprites[key] = addSprite(pinPage, file.c_str(), at(place->x, place->y));
    }

    // Needs the digit labels made above, since a saved PIN is written into them.
    password_chack();
    // False even when a saved PIN is shown: the next digit then starts a new entry, and confirm
    // does nothing until four digits are typed.
    entryComplete = false;
    readAloud::sayFirst({"your_name"});
    return true;
}

// --- touches ------------------------------------------------------------------------------

void level_1::onTouchesBegan(const TouchBatch& touches, Event*) {
    if (touches.empty()) return;
    // Only the first touch of a batch counts; further fingers landing with it are ignored.
    const Vec2 p = convertToNodeSpace(touches.front()->getLocation());

    const double now = Director::instance().getTotalTime();
    for (int key = 1; key <= 16; ++key) {
        if (!keySprites[key]->getBoundingBox().containsPoint(p) || currentPage != PinPage) continue;
        if (touchLocked) {
            keptTaps.keep(key, now);  // applied when the lock ends
        } else {
            lock(0.5);
            keptTaps.taken(key, now);
            keyPressed(key);
        }
    }
    // The arrows are tested on both pages. Unlike keypad taps, one that comes during the lock is
    // not kept for later.
    if (taps::hitArea(backButton).containsPoint(p)) {
        if (touchLocked) {
            taps::answerIgnored(backButton);
        } else {
            lock(0.5);
            back();
        }
    } else if (taps::hitArea(nextButton).containsPoint(p) && nextButton->isVisible()) {
        if (touchLocked) {
            taps::answerIgnored(nextButton);
        } else {
            lock(0.5);
            next();
        }
    }
}

void level_1::touchesBackOn() {
    if (currentPage != PinPage) {
        // Keypad taps kept before the page changed must not act on the name page.
        keptTaps.clear();
        return;
    }
    const int key = keptTaps.next();
    if (key < 0) return;
    // One kept tap is applied for each call; locking again makes the next one wait its turn.
    lock(0.5);
    keyPressed(key);
}

void level_1::onTouchesMoved(const TouchBatch& touches, Event*) {
    if (touches.empty()) return;
    const Vec2 p = convertToNodeSpace(touches.front()->getLocation());
    logTouchMoved(p);
}

void level_1::onTouchesEnded(const TouchBatch&, Event*) {}

// --- keypad -------------------------------------------------------------------------------

void level_1::keyPressed(int key) {
    eng::Store::Transaction press(store());  // what one key changes lands whole
    pressEffect(keySprites[key]);
    const int digit = digitOfKey(key);
    if (digit >= 0) {
        digitEntry(digit);
        playEffect("atm_pin_beep.mp3");
        // Runs after digitEntry because it reads the flag that the digit has just set.
        completionCheck();
    } else if (key == kCancelKey) {
        playEffect("tap button.mp3");
        keptTaps.clear();
        switchTo(ScreenId::LevelSelect, 1.0);
    } else if (key == kClearKey) {
        playEffect("tap button.mp3");
        clearEntry();
    } else if (key == kConfirmKey && entryComplete) {
        playEffect("tap button.mp3");
        // Until this point the store keeps the earlier digits, so leaving by cancel or back does
        // not overwrite them.
        for (int p = 1; p <= 4; ++p) storeInt(digitKey(p).c_str(), pinDigits[p]);
        keptTaps.clear();
        switchTo(ScreenId::LevelSelect, 1.0);
    }
}

void level_1::clearEntry() {
    for (int p = 1; p <= 4; ++p) pinDigitLabels[p]->setVisible(false);
    // The flags alone decide which places are free, so the old values in pinDigits may stay: all
    // four are overwritten before confirm works again.
    for (int p = 1; p <= 4; ++p) storeBool(placeKey(p).c_str(), false);
    entryComplete = false;
    storeBool(keys::password_reset, false);
}

void level_1::digitEntry(int digit) {
    // The flag is set both for a saved PIN and for one just typed. entryComplete separates them: a
    // fifth digit is dropped, while the first digit over a saved PIN replaces it.
    if (store().getBoolForKey(keys::password_reset)) {
        if (entryComplete) return;  // four places already typed in this stay
        // A PIN from before: start a new entry with this digit.
        for (int p = 1; p <= 4; ++p) pinDigitLabels[p]->setVisible(false);
        for (int p = 1; p <= 4; ++p) storeBool(placeKey(p).c_str(), false);
        pinDigits[1] = digit;
        showDigit(1, digit);
        readAloud::say({std::to_string(digit)});
        storeBool(placeKey(1).c_str(), true);
        storeBool(keys::password_reset, false);
        return;
    }
    // The digit goes to the first place whose flag is clear: with places 1 and 2 filled, it lands
    // in place 3.
    for (int p = 1; p <= 4; ++p) {
        if (!store().getBoolForKey(placeKey(p))) {
            pinDigits[p] = digit;
            storeBool(placeKey(p).c_str(), true);
            showDigit(p, digit);
            readAloud::say({std::to_string(digit)});
            return;
        }
    }
}

void level_1::completionCheck() {
    for (int p = 1; p <= 4; ++p)
        if (!store().getBoolForKey(placeKey(p))) return;
    storeBool(keys::password_reset, true);
    // A fifth digit key gets here again with all flags set; the test keeps the PIN from being read
    // out twice. pinText is used because the store does not have the new digits yet.
    if (!entryComplete) readAloud::sayAfter(readAloud::digits(pinText()));  // the new PIN to remember
    entryComplete = true;
}

std::string level_1::pinText() const {
    std::string pin;
    // Joined as text, so leading zeros stay: 0, 4, 2, 7 gives "0427".
    for (int p = 1; p <= 4; ++p) pin += std::to_string(pinDigits[p]);
    return pin;
}

void level_1::showDigit(int place, int digit) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", digit);
    pinDigitLabels[place]->setString(text);
    pinDigitLabels[place]->setVisible(true);
}

// Reads the stored digits, where pinText reads those typed in this stay; the two can differ until
// confirm.
std::string level_1::shownPin() const {
    std::string pin;
    for (int p = 1; p <= 4; ++p) pin += std::to_string(store().getIntegerForKey(digitKey(p)));
    return pin;
}

// Brings the PIN page back to what the store says. Without a complete PIN, the flags of a
// half-typed entry are cleared together, so typing starts again at place 1; otherwise the stored
// digits replace any that were typed but not confirmed.
void level_1::password_chack() {
    if (!store().getBoolForKey(keys::password_reset)) {
        eng::Store::Transaction places(store());
        for (int p = 1; p <= 4; ++p) storeBool(placeKey(p).c_str(), false);
        return;
    }
    for (int p = 1; p <= 4; ++p) showDigit(p, store().getIntegerForKey(digitKey(p)));
}

// --- pages --------------------------------------------------------------------------------

void level_1::back() {
    if (currentPage == NamePage) {
        playEffect("tap button.mp3");
        pressEffect(backButton);
        switchTo(ScreenId::LevelSelect, 1.0);
        return;
    }
    currentPage = NamePage;
    keptTaps.clear();
    playEffect("tap button.mp3");
    pressEffect(backButton);
    // The delay outlasts the 0.5 second slide, so the digits do not change while the page is still
    // moving out.
    scheduleOnce("password_chack", 0.8, [this] { password_chack(); });
    // Coming back to the PIN page counts as a new stay: the next digit starts a new entry instead
    // of being dropped.
    entryComplete = false;
    readAloud::say({"your_name"});
    pinPage->runAction(MoveTo::create(0.5, at(nextPageX(), 0)));
    namePage->runAction(MoveTo::create(0.5, at(0, 0)));
}

void level_1::next() {
    // The arrow stays visible until its sequence below ends, so this keeps a repeated call from
    // restarting the slide.
    if (currentPage != NamePage) return;
    currentPage = PinPage;
    // Comes before the speech so that the labels and shownPin give the same stored digits.
    password_chack();
    playEffect("tap button.mp3");
    if (store().getBoolForKey(keys::password_reset))  // the PIN shown, digit by digit
        readAloud::say(readAloud::join({{"your_pin", readAloud::kPause}, readAloud::digits(shownPin())}));
    else
        readAloud::say({"your_pin"});
    nextButton->runAction(Sequence::create({ScaleTo::create(0.2, designX(1) * 0.9f, designY(1) * 0.9f),
                                            ScaleTo::create(0.2, designX(1), designY(1)), Hide::create()}));
    pinPage->runAction(MoveTo::create(0.5, at(0, 0)));
    namePage->runAction(MoveTo::create(0.5, at(-nextPageX(), 0)));
}

// --- name box -----------------------------------------------------------------------------

void level_1::editBoxEditingDidBegin(TextBox* box) {
    eng::log("editBox %p DidBegin !", static_cast<void*>(box));
}

void level_1::editBoxEditingDidEnd(TextBox* box) { eng::log("editBox %p DidEnd !", static_cast<void*>(box)); }

void level_1::editBoxTextChanged(TextBox*, const std::string&) {}

void level_1::editBoxReturn(TextBox* box) {
    eng::log("editBox %p was returned !", static_cast<void*>(box));
    // Returning from the box is what opens the way to the PIN page, whatever the text; it also
    // brings the arrow back after next has hidden it.
    nextButton->setVisible(true);
}
