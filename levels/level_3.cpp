// SPDX-License-Identifier: MIT
#include "level_3.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

#include "app/CommanBridge.h"
#include "app/Language.h"
#include "app/Money.h"
#include "app/StoreKeys.h"
#include "app/Taps.h"
#include "engine/action.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/sprite.h"

using namespace eng;

namespace {

constexpr const char* kDigitFont = "DUSTY Muffin.ttf";
// The widest a text may be on the machine's display and in its top line.
constexpr float kDisplayWidth = 330;
constexpr Color3B kWhite{255, 255, 255};
constexpr Color3B kRed{255, 0, 0};
// Notes paid out for the amounts "100", "500", "1000", "2000".
constexpr int32_t kNotesForAmount[5] = {0, 1, 5, 10, 20};
constexpr int kMaxNotes = 20;
// Keys of the machine's keypad that are not digits 1..9.
constexpr int kZeroKey = 11, kCancelKey = 13, kClearKey = 14, kEnterKey = 16;
// How long the new PIN stays on the display after a PIN change (seconds).
constexpr double kNewPinSeconds = 3.5;
// The balance above which taking cash leads to the shop.
constexpr int32_t kShopThreshold = 2000;

Label* displayLabel(Node* parent, const std::string& text, float size, Vec2 pos, bool visible) {
    return addLabel(parent, text, size, pos, visible, kWhite, kDisplayWidth);
}

// One note paid out: 100 more, held at the largest 32-bit balance instead of wrapping.
void addNoteToBalance() {
    constexpr int32_t kNote = 100;
    const int32_t balance = store().getIntegerForKey(keys::Current_Balence);
    const int32_t next = balance > std::numeric_limits<int32_t>::max() - kNote
                             ? std::numeric_limits<int32_t>::max()
                             : balance + kNote;
    storeInt(keys::Current_Balence, next);
}

long long balanceValue() { return store().getIntegerForKey(keys::Current_Balence); }

std::string storedBalance() { return money::number(balanceValue()); }

bool hits(const Node* node, Vec2 p) { return taps::hitArea(node).containsPoint(p); }

// The display's glass, where its texts stand (design units).
constexpr float kGlassLeft = 96, kGlassRight = 510;
// A place on the glass, mirrored about its middle in a game that reads right to left: what
// stands side by side on the display (the amounts, "Yes" and "No") is in reading order.
float onGlass(float x) { return readingX(0) == 0 ? x : kGlassLeft + kGlassRight - x; }
// The part x0..x1 of the glass, as onGlass places it.
Rect glassPart(float x0, float x1, float y0, float height) {
    const float a = std::min(onGlass(x0), onGlass(x1)), b = std::max(onGlass(x0), onGlass(x1));
    return {designX(a), designY(y0), designX(b - a), designY(height)};
}

// Hit areas of the display's texts: each takes its part of the glass, clear of its neighbours.
// Menu options: the glass under the title (696 down to 470) in four whole rows.
Rect menuRow(int option) {
    constexpr float kTop = 696, kBottom = 470, kRow = (kTop - kBottom) / 4;
    const float y0 = kTop - kRow * float(option);
    return {designX(kGlassLeft), designY(y0), designX(kGlassRight - kGlassLeft), designY(kRow)};
}
// Amounts: 100 | 500 above 1000 | 2000, halves of two rows 90 high under the title.
Rect amountCell(int index) {
    const bool left = index % 2 == 1;
    const float x0 = left ? kGlassLeft : 303, x1 = left ? 303 : kGlassRight;
    const float y0 = index <= 2 ? 560 : 470;
    return glassPart(x0, x1, y0, 90);
}
// "Yes" | "No": halves of a row 90 high under the question.
Rect answerCell(bool yes) {
    const float x0 = yes ? kGlassLeft : 297.5f, x1 = yes ? 297.5f : kGlassRight;
    return glassPart(x0, x1, 515, 90);
}
// A picture grown to 90 high about its centre (the card beside the slot, the card in the slot).
Rect tallerTo90(const Node* node) {
    Rect r = taps::hitArea(node);
    const float h = std::max(r.size.height, designY(90));
    return {r.minX(), r.midY() - h / 2, r.size.width, h};
}
// The notice's buttons: their picture and 25 around it (the panel has room).
Rect noticeButton(const Node* button) {
    Rect r = button->getBoundingBox();
    const float m = 25 * designScale();
    return {r.minX() - m, r.minY() - m, r.size.width + 2 * m, r.size.height + 2 * m};
}

void showAfter(Node* node, double seconds) {
    node->runAction(Sequence::create({DelayTime::create(seconds), Show::create()}));
}

void hideAfter(Node* node, double seconds) {
    node->runAction(Sequence::create({DelayTime::create(seconds), Hide::create()}));
}

void showForAWhile(Node* node, double seconds) {
    node->runAction(Sequence::create({Show::create(), DelayTime::create(seconds), Hide::create()}));
}

// "Please wait" has been said in this visit of the cash machine: the machine opened again for
// another transaction is the same visit.
bool gPleaseWaitSaid = false;
bool gAnotherTransaction = false;

}  // namespace

bool level_3::init() {
    if (!Layer::init()) return false;
    if (!gAnotherTransaction) gPleaseWaitSaid = false;
    gAnotherTransaction = false;

    touchListener = EventListenerTouchAllAtOnce::create();
    touchListener->onTouchesBegan = [this](const TouchBatch& t, Event* e) { onTouchesBegan(t, e); };
    touchListener->onTouchesMoved = [this](const TouchBatch& t, Event* e) { onTouchesMoved(t, e); };
    touchListener->onTouchesEnded = [this](const TouchBatch& t, Event* e) { onTouchesEnded(t, e); };
    Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(touchListener, this);

    machineSprite = addSprite(this, "level_3_atm.png", at(384, 512));
    cardOutside = addSprite(this, "1_card.png", at(660, 519));
    cardInSlot = addSprite(this, "2_card.png", at(660, 550));
    cardInSlot->setAnchorPoint({0.5f, 1.0f});
    cardInSlot->setOpacity(0);
    receiptSheet = addSprite(this, "2_recipt.png", at(670, 675));
    receiptSheet->setOpacity(0);
    receiptStrip = addSprite(this, "1_recipt.png", at(668, 752));
    receiptStrip->setAnchorPoint({0.5f, 1.0f});
    receiptPartSprite = addSprite(this, "Resipat_part.png", at(668, 741));
    cardPartSprite = addSprite(this, "card_part.png", at(385, 468));

    for (int i = 1; i <= 4; ++i) {
        Label* l = Label::createWithTTF("0", kDigitFont, 50);
        l->setMaxWidth(50);  // one digit's step
        l->setColor(kWhite);
        l->setPosition(at(240 + 50 * float(i - 1), 688));
        l->setVisible(false);
        addChild(l, 0);
        pinDigitLabels[i] = l;
    }
    // TRANSLATORS: cash machine screen, first of two lines asking for the PIN; one line of
    // about 22 letters (300 pixels at 30). Followed by "Number And Press Enter:".
    enterPinLabel = displayLabel(this, tr("Please enter Your PIN"), 30, at(300, 642), false);
    // TRANSLATORS: cash machine screen while the card goes in; one line, 300 pixels at 25.
    pleaseWaitLabel = displayLabel(this, tr("Please Wait for a while...."), 25, at(300, 642), true);
    // TRANSLATORS: cash machine screen, second line under "Please enter Your PIN"; 300 pixels at 25.
    pressEnterLabel = displayLabel(this, tr("Number And Press Enter:"), 25, at(305, 600), false);

    // TRANSLATORS: cash machine menu: a title and four choices, each one line of 300 pixels
    // at 25 (about 24 letters); the choices are tapped.
    const char* menuTexts[5] = {tr("Please choose an option"), tr("Balance Inquiry"), tr("withdraw Cash"),
                                tr("Mini Statement"), tr("PIN Change")};
    const Vec2 menuPlaces[5] = {at(300, 712), at(295, 660), at(295, 610), at(295, 560), at(295, 510)};
    for (int i = 0; i <= 4; ++i) menuLabels[i] = displayLabel(this, menuTexts[i], 25, menuPlaces[i], false);

    // TRANSLATORS: cash machine screen: one question over two lines of 300 pixels at 30
    // ("Do You Want Another" / "Transaction"), then its two answers, tapped, about 150 pixels each.
    const char* anotherTexts[5] = {"", tr("Do You Want Another"), tr("Transaction"),
                                   trc("cash machine", "Yes"), trc("cash machine", "No")};
    const Vec2 anotherPlaces[5] = {
        {}, at(305, 670), at(295, 630), at(onGlass(205), 560), at(onGlass(390), 560)};
    for (int i = 1; i <= 4; ++i)
        anotherLabels[i] = displayLabel(this, anotherTexts[i], 30, anotherPlaces[i], false);

    // TRANSLATORS: cash machine screen, above the balance; one line of 300 pixels at 25.
    resultLabels[1] = displayLabel(this, tr("Your Current Balance is"), 25, at(300, 690), false);
    resultLabels[2] = displayLabel(this, storedBalance(), 35, at(295, 644), false);
    // TRANSLATORS: cash machine screen; one line of 300 pixels at 30 (about 22 letters).
    resultLabels[3] = displayLabel(this, tr("Please Take Your Card!"), 30, at(300, 597), false);
    // TRANSLATORS: cash machine screen; one line of 300 pixels at 28.
    resultLabels[4] = displayLabel(this, tr("Please Take Your Receipt!"), 28, at(304, 634), false);

    // TRANSLATORS: cash machine screen, over the four amounts; one line of 300 pixels at 30.
    amountLabels[0] = displayLabel(this, tr("Please Choose Amount"), 30, at(300, 670), false);
    amountLabels[1] = displayLabel(this, money::number(100), 40, at(onGlass(170), 590), false);
    amountLabels[2] = displayLabel(this, money::number(500), 40, at(onGlass(430), 590), false);
    amountLabels[3] = displayLabel(this, money::number(1000), 40, at(onGlass(180), 510), false);
    amountLabels[4] = displayLabel(this, money::number(2000), 40, at(onGlass(420), 510), false);
    // TRANSLATORS: cash machine screen; one line of 300 pixels at 30.
    amountLabels[5] = displayLabel(this, tr("Please Take Your Cash!"), 30, at(300, 597), false);
    // TRANSLATORS: cash machine screen while a new PIN is typed; one line of 300 pixels at 30.
    newPinLabel = displayLabel(this, tr("Type your new PIN"), 30, at(300, 642), false);
    // TRANSLATORS: cash machine screen, over the new PIN's digits; one line of 300 pixels at 30.
    newPinDoneLabel = displayLabel(this, tr("Your new PIN is"), 30, at(300, 660), false);

    // TRANSLATORS: top line of the cash machine, over the balance; 300 pixels at 30.
    balanceTitleLabel = displayLabel(this, tr("Current Balance is:"), 30, at(305, 970), true);
    balanceValueLabel = displayLabel(this, "0000", 30, at(290, 915), true);
    balanceValueLabel->setString(storedBalance());

    // Beside the card (1..3), then above the keypad picture (4..6).
    arrowPath[1] = at(560, 500);
    arrowPath[2] = at(560, 540);
    arrowPath[3] = at(560, 580);
    arrowPath[4] = at(300, 300);
    arrowPath[5] = at(300, 260);
    arrowPath[6] = at(300, 220);

    arrowSprite = addSprite(this, "earrow_1.png", arrowPath[1]);
    arrowSprite->setVisible(false);
    arrowStep = 1;

    keypadLayer = Layer::create();
    keypadLayer->setPosition(0, 0);
    keypadLayer->setVisible(false);
    addChild(keypadLayer, 0);
    keypadBoard = addSprite(keypadLayer, "bords.png", at(384, 217));
    const float keyX[4] = {130, 260, 390, 590};
    const float keyY[4] = {365, 265, 165, 65};
    for (int k = 1; k <= 16; ++k) {
        // Digits 1..12 fill the 3 x 4 block row by row; 13..16 stand in the right-hand column.
        int column = k <= 12 ? (k - 1) % 3 : 3;
        int row = k <= 12 ? (k - 1) / 3 : k - 13;
        std::string file = indexedKey("%d.png", k);
        keySprites[k] = addSprite(keypadLayer, file.c_str(), at(keyX[column], keyY[row]));
    }

    for (int n = kMaxNotes; n >= 1; --n) {
        noteSprites[n] = addSprite(this, "Doller_note_1.png", at(300, 285));
        noteSprites[n]->setVisible(false);
    }

    homeButton = addSprite(this, "Home.png", at(60, 965));
    homeButton->setScale(designScale() * 0.6f);
    homeButton->setOpacity(255);

    noticeLayer = Layer::create();
    noticeLayer->setPosition(0, 0);
    noticeLayer->setScale(designScale() * 0);
    addChild(noticeLayer, 0);
    noticeShade = addSprite(noticeLayer, "transfrent_bg.png", at(384, 512));
    noticeShade->setRotation(90);
    noticePanel = addSprite(noticeLayer, "notice_penal.png", at(384, 512));
    noticeText = addSprite(noticeLayer, "notice_2.png", at(380, 553));
    okButton = addSprite(noticeLayer, "ok_btn.png", at(190, 390));
    cancelButton = addSprite(noticeLayer, "cencel_btn.png", at(577, 390));

    scheduleOnce("arrow_animation", 1.0, [this] { arrow_animation(); });

    watchDisplay();
    readAloud::sayFirst(readAloud::join({{"current_balance_is"}, readAloud::dollars(balanceValue())}));
    scheduleUpdate();
    return true;
}

void level_3::watchDisplay() {
    using readAloud::Phrase;
    displayWatch.add(pleaseWaitLabel, [this] {
        if (gPleaseWaitSaid || pleaseWaitSeconds < kLongWait) return Phrase{};
        gPleaseWaitSaid = true;
        return Phrase{"please_wait"};
    });
    displayWatch.add(enterPinLabel, Phrase{"enter_pin"});  // with "Number And Press Enter:"
    const char* options[5] = {"choose_option", "balance_inquiry", "withdraw_cash", "mini_statement",
                              "pin_change"};
    for (int i = 0; i <= 4; ++i) displayWatch.add(menuLabels[i], Phrase{options[i]});
    displayWatch.add(amountLabels[0], Phrase{"choose_amount"});
    for (int j = 1; j <= 4; ++j)
        displayWatch.add(amountLabels[j], readAloud::dollars(100 * kNotesForAmount[j]));
    displayWatch.add(resultLabels[1], Phrase{"your_balance_is"});
    displayWatch.add(resultLabels[2], [] { return readAloud::dollars(balanceValue()); });
    displayWatch.add(resultLabels[3], Phrase{"take_card"});
    displayWatch.add(resultLabels[4], Phrase{"take_receipt"});
    displayWatch.add(amountLabels[5], Phrase{"take_cash"}, true);  // after the new balance
    displayWatch.add(newPinLabel, Phrase{"type_new_pin"});
    // The question and its answers, once what is being said (the new PIN) has ended.
    displayWatch.add(anotherLabels[1], Phrase{"another_transaction"}, true);
}

void level_3::pleaseWait(double seconds) {
    pleaseWaitSeconds = seconds;
    showForAWhile(pleaseWaitLabel, seconds);
}

void level_3::update(double) { displayWatch.look(noticeOpen); }

// --- touches -------------------------------------------------------------------------------

void level_3::onTouchesBegan(const TouchBatch& touches, Event*) {
    if (touches.empty()) return;
    Vec2 world = touches.front()->getLocation();
    Vec2 p = convertToNodeSpace(world);

    if (noticeOpen) {
        noticeTap(noticeLayer->convertToNodeSpace(world));
        return;
    }
    if (!keypadLayer->isVisible()) {
        machineTap(p);
    } else {
        // A key tapped while the keys are locked is kept for the end of the lock.
        Vec2 k = keypadLayer->convertToNodeSpace(world);
        const double now = Director::instance().getTotalTime();
        for (int key = 1; key <= 16; ++key) {
            if (!keySprites[key]->getBoundingBox().containsPoint(k)) continue;
            if (touchLocked) {
                keptTaps.keep(key, now);
            } else {
                keptTaps.taken(key, now);
                keyTap(key);
            }
        }
    }
    for (int j = 1; j <= 4; ++j)
        if (amountLabels[j]->isVisible() && amountCell(j).containsPoint(p)) amountTap(j);
    for (int n = 1; n <= kMaxNotes; ++n)
        if (noteSprites[n]->isVisible() && transaction == NoTransaction && !touchLocked &&
            hits(noteSprites[n], p)) {
            takeNotes();
            break;
        }
}

void level_3::onTouchesMoved(const TouchBatch& touches, Event*) {
    if (touches.empty()) return;
    Vec2 p = convertToNodeSpace(touches.front()->getLocation());
    logTouchMoved(p);
}

void level_3::onTouchesEnded(const TouchBatch&, Event*) {}

void level_3::touchesBackOn() {
    if (!keypadLayer->isVisible()) {
        keptTaps.clear();
        return;
    }
    const int key = keptTaps.next();
    if (key > 0) keyTap(key);
}

void level_3::noticeTap(Vec2 p) {
    for (Sprite* button : {okButton, cancelButton})
        if (touchLocked && button->isVisible() && noticeButton(button).containsPoint(p))
            taps::answerIgnored(button);
    if (!touchLocked && okButton->isVisible() && noticeButton(okButton).containsPoint(p)) {
        lock(0.5);
        playEffect("tap button.mp3");
        pressEffect(okButton);
        switchTo(ScreenId::Shop, 1.0);
    }
    if (!touchLocked && cancelButton->isVisible() && noticeButton(cancelButton).containsPoint(p)) {
        lock(0.8);
        playEffect("tap button.mp3");
        pressEffect(cancelButton);
        switchTo(ScreenId::LevelSelect, 1.0);
    }
}

void level_3::machineTap(Vec2 p) {
    // The texts a tap may choose, with their hit areas; a shown one tapped while locked wiggles.
    const std::pair<Label*, Rect> choices[6] = {
        {anotherLabels[3], answerCell(true)}, {anotherLabels[4], answerCell(false)},
        {menuLabels[1], menuRow(1)},          {menuLabels[2], menuRow(2)},
        {menuLabels[3], menuRow(3)},          {menuLabels[4], menuRow(4)}};
    auto area = [&](Node* n) {
        for (const auto& [label, rect] : choices)
            if (label == n) return rect;
        return taps::hitArea(n);
    };
    auto shownAndFree = [&](Node* n) { return !touchLocked && n->isVisible() && area(n).containsPoint(p); };
    if (touchLocked)
        for (const auto& [label, rect] : choices)
            if (label->isVisible() && rect.containsPoint(p)) {
                taps::answerIgnored(label);
                return;
            }
    // The card in the slot cannot be taken yet: it answers the tap.
    if (cardInSlot->getOpacity() == 255 && cardOutside->getOpacity() != 255 &&
        tallerTo90(cardInSlot).containsPoint(p)) {
        taps::answerIgnored(cardInSlot);
        return;
    }

    if (shownAndFree(anotherLabels[3])) {  // "Yes"
        touchLocked = true;
        playEffect("click.mp3");
        pressEffect(anotherLabels[3]);
        gAnotherTransaction = true;
        switchTo(ScreenId::CashMachine, 0.5);
    } else if (shownAndFree(anotherLabels[4])) {  // "No"
        touchLocked = true;
        playEffect("click.mp3");
        pressEffect(anotherLabels[4]);
        switchTo(ScreenId::LevelSelect, 0.5);
    } else if (shownAndFree(menuLabels[1])) {  // "Balance Inquiry"
        playEffect("click.mp3");
        lock(0.5);
        transaction = BalanceInquiry;
        recipat_function();
    } else if (shownAndFree(menuLabels[2])) {  // "withdraw Cash"
        transaction = WithdrawCash;
        playEffect("click.mp3");
        pleaseWait(2);
        for (int i = 0; i <= 4; ++i) hideAfter(menuLabels[i], 0);
        for (int i = 0; i <= 4; ++i) showAfter(amountLabels[i], 2.2);
    } else if (shownAndFree(menuLabels[3])) {  // "Mini Statement"
        playEffect("click.mp3");
        lock(0.5);
        transaction = MiniStatement;
        recipat_function();
    } else if (shownAndFree(menuLabels[4])) {  // "PIN Change"
        playEffect("click.mp3");
        lock(0.5);
        transaction = PinChange;
        keypadLayer->setVisible(true);
        pinComplete = false;
        for (int i = 0; i <= 4; ++i) menuLabels[i]->setVisible(false);
        newPinLabel->setVisible(true);
    } else if (cardOutside->getOpacity() == 255 && tallerTo90(cardOutside).containsPoint(p)) {
        playEffect("click.mp3");
        cardAction();
    } else if (receiptSheet->getOpacity() == 255 && hits(receiptSheet, p)) {
        receiptAction();
    } else if (arrowStep >= 4 &&
               Rect(designX(215), designY(155), designX(160), designY(90)).containsPoint(p)) {
        openKeypad();
    } else if (hits(homeButton, p)) {
        playEffect("tap button.mp3");
        touchListener->setEnabled(false);
        homeButton->runAction(Sequence::create({ScaleTo::create(0.2, 0.5f * designX(1), 0.5f * designY(1)),
                                                ScaleTo::create(0.2, 0.6f * designX(1), 0.6f * designY(1))}));
        switchTo(ScreenId::MainMenu, 1.0);
    }
}

void level_3::cardAction() {
    switch (transaction) {
        case NoTransaction:
            arrowSprite->stopAllActions();
            arrowSprite->setVisible(false);
            scale_Card();
            break;
        case WithdrawCash:
            // Notes taken in an earlier payout of this visit lie off the screen: back into the slot.
            for (int n = 1; n <= kMaxNotes; ++n) {
                if (noteSprites[n]->getPosition() == at(300, 285)) continue;
                noteSprites[n]->stopAllActions();
                noteSprites[n]->setVisible(false);
                noteSprites[n]->setPosition(at(300, 285));
            }
            scheduleOnce("doller_animation", 0.5, [this] { doller_animation(); });
            pleaseWait(notesLeft * 0.6);
            for (int i = 1; i <= 4; ++i) hideAfter(resultLabels[i], 0);
            cardOutside->setVisible(false);
            showAfter(amountLabels[5], notesLeft * 0.61);
            transaction = NoTransaction;
            break;
        default:
            cardOutside->setVisible(false);
            for (int i = 1; i <= 3; ++i) hideAfter(resultLabels[i], 0.5);
            showAfter(resultLabels[4], 0.5);
            recipat_action();
            break;
    }
}

void level_3::receiptAction() {
    playEffect("click.mp3");
    for (int i = 1; i <= 4; ++i) hideAfter(resultLabels[i], 0.5);
    for (int i = 1; i <= 4; ++i) showAfter(anotherLabels[i], 0.5);
    receiptSheet->setOpacity(0);
    if (cashTaken && store().getIntegerForKey(keys::Current_Balence) > kShopThreshold) {
        cashTaken = false;
        layer_open();
    }
    CommanBridge::getInstance()->showFullAd();
}

void level_3::openKeypad() {
    playEffect("click.mp3");
    arrowStep = 0;
    arrowSprite->stopAllActions();
    arrowSprite->setVisible(false);
    // A step asked for by the insertion and not yet due would bring the arrow back beside the card.
    unschedule("arrow_animation");
    if (pinComplete) {
        for (int i = 1; i <= 4; ++i) {
            pinDigitLabels[i]->setVisible(true);
            pinDigitLabels[i]->setString("*");
        }
        comparePin();
        if (!pinMatches) showWrongPin();
    }
    keypadLayer->setVisible(true);
}

void level_3::keyTap(int key) {
    lock(0.5);
    pressEffect(keySprites[key]);

    if (key <= 9 || key == kZeroKey) {
        int digit = key == kZeroKey ? 0 : key;
        if (!pinComplete) {
            for (int i = 1; i <= 4; ++i) {
                if (pinDigitLabels[i]->isVisible()) continue;
                pinDigits[i] = digit;
                pinDigitLabels[i]->setVisible(true);
                pinDigitLabels[i]->setString("*");
                break;
            }
        }
        playEffect("atm_pin_beep.mp3");
        bool allShown = true;
        for (int i = 1; i <= 4; ++i) allShown = allShown && pinDigitLabels[i]->isVisible();
        if (allShown) pinComplete = true;
    } else if (key == kCancelKey) {
        keptTaps.clear();
        stopClearPulse();
        if (transaction == PinChange) {
            hideDigits();
            newPinLabel->setVisible(false);
            for (int i = 1; i <= 4; ++i) anotherLabels[i]->setVisible(true);
            keypadLayer->setVisible(false);
            transaction = NoTransaction;
        } else {
            playEffect("tap button.mp3");
            keypadLayer->setVisible(false);
            arrowStep = 4;
            resetTopLabels();
        }
    } else if (key == kClearKey) {
        playEffect("tap button.mp3");
        const bool afterWrongPin = stopClearPulse();
        hideDigits();
        pinComplete = false;
        resetTopLabels();
        if (afterWrongPin) readAloud::sayAfter({"enter_pin"});
    } else if (key == kEnterKey) {
        if (!pinComplete) return;
        if (transaction == PinChange) {
            store().batch([&] {  // the new PIN lands whole
                for (int i = 1; i <= 4; ++i) storeInt(indexedKey(keys::Pssword_fmt, i).c_str(), pinDigits[i]);
            });
            keptTaps.clear();
            hideDigits();
            keypadLayer->setVisible(false);
            transaction = NoTransaction;
            showNewPin();
        } else {
            playEffect("atm_pin_beep.mp3");
            comparePin();
            if (pinMatches)
                pinAccepted();
            else
                showWrongPin();
        }
    }
}

void level_3::amountTap(int index) {
    playEffect("click.mp3");
    for (int i = 0; i <= 4; ++i) amountLabels[i]->setVisible(false);
    notesLeft = kNotesForAmount[index];
    scheduleOnce("amount_SOund", 0.5, [this] { amount_SOund(); });
    pleaseWait(2);
    showAfter(resultLabels[3], 2);
    scheduleOnce("scale_Card", 2.0, [this] { scale_Card(); });
}

void level_3::takeNotes() {
    for (int n = 1; n <= kMaxNotes; ++n) noteSprites[n]->runAction(MoveTo::create(0.5, at(900, 285)));
    playEffect("money2.mp3");
    cashTaken = true;
    recipat_action();
    // Taken before the cash prompt was due: it must not come up after the cash is gone.
    amountLabels[5]->stopAllActions();
    hideAfter(amountLabels[5], 0);
    showAfter(resultLabels[4], 0.8);
}

// --- PIN -----------------------------------------------------------------------------------

void level_3::comparePin() {
    pinMatches = true;
    for (int i = 1; i <= 4; ++i) {
        if (store().getIntegerForKey(indexedKey(keys::Pssword_fmt, i)) != pinDigits[i]) {
            pinMatches = false;
            break;
        }
    }
}

void level_3::showWrongPin() {
    readAloud::say({"wrong_pin", readAloud::kPause, "press_clear"});
    startClearPulse();
    // TRANSLATORS: top line of the cash machine after a wrong PIN, in two lines of 300 pixels
    // at 30 ("Please Enter Correct" / "PIN Code").
    balanceTitleLabel->setString(tr("Please Enter Correct"));
    balanceTitleLabel->setColor(kRed);
    balanceValueLabel->setColor(kRed);
    balanceValueLabel->setString(tr("PIN Code"));
}

void level_3::resetTopLabels() {
    if (balanceTitleLabel->getString() != tr("Current Balance is:"))
        readAloud::say(readAloud::join({{"current_balance_is"}, readAloud::dollars(balanceValue())}));
    balanceTitleLabel->setString(tr("Current Balance is:"));
    balanceTitleLabel->setColor(kWhite);
    balanceValueLabel->setColor(kWhite);
    balanceValueLabel->setString(storedBalance());
}

void level_3::pinAccepted() {
    keptTaps.clear();
    hideDigits();
    hideAfter(enterPinLabel, 0);
    hideAfter(pressEnterLabel, 0);
    pleaseWait(2);
    for (int i = 0; i <= 4; ++i) showAfter(menuLabels[i], 2.2);
    hideAfter(keypadLayer, 2);
}

// CLEAR after a wrong PIN: its key swells and shrinks gently until it is pressed.
void level_3::startClearPulse() {
    if (clearPulse) return;
    Sprite* clear = keySprites[kClearKey];
    const float sx = designX(1), sy = designY(1);
    clearPulse = clear->runAction(
        RepeatForever::create(Sequence::create({ScaleTo::create(0.4, sx * 1.12f, sy * 1.12f),
                                                ScaleTo::create(0.4, sx, sy), DelayTime::create(0.2)})));
}

bool level_3::stopClearPulse() {
    if (!clearPulse) return false;
    keySprites[kClearKey]->stopAction(clearPulse);
    clearPulse = nullptr;
    keySprites[kClearKey]->setScale(designX(1), designY(1));
    return true;
}

void level_3::showNewPin() {
    std::string text = tr("Your new PIN is");
    for (int i = 1; i <= 4; ++i) text += " " + std::to_string(int(pinDigits[i]));
    newPinLabel->setVisible(false);
    showForAWhile(newPinDoneLabel, kNewPinSeconds);
    newPinDoneLabel->setString(text);
    std::string pin;
    for (int i = 1; i <= 4; ++i) pin += std::to_string(int(pinDigits[i]));
    readAloud::say(readAloud::join({{"your_new_pin_is", readAloud::kPause}, readAloud::digits(pin)}));
    for (int i = 1; i <= 4; ++i) showAfter(anotherLabels[i], kNewPinSeconds);
}

void level_3::hideDigits() {
    for (int i = 1; i <= 4; ++i) pinDigitLabels[i]->setVisible(false);
}

// --- timed operations ----------------------------------------------------------------------

void level_3::scale_Card() {
    if (cardInserted) {
        playEffect("ejectAtm.mp3");
        cardInSlot->runAction(Sequence::create({MoveTo::create(1.0, at(660, 550)), FadeTo::create(0, 0)}));
        cardOutside->runAction(Sequence::create({DelayTime::create(1.0), FadeTo::create(0, 255)}));
        cardInserted = false;
    } else {
        playEffect("insertAtm.mp3");
        cardInSlot->runAction(
            Sequence::create({FadeTo::create(0.5, 255), MoveTo::create(1.0, at(660, 575))}));
        cardOutside->runAction(FadeTo::create(0.5, 0));
        cardInserted = true;
        // A card put in again after a transaction starts a new one: the old question goes.
        for (int i = 1; i <= 4; ++i) anotherLabels[i]->setVisible(false);
        hideAfter(pleaseWaitLabel, 2);
        showAfter(enterPinLabel, 2);
        showAfter(pressEnterLabel, 2);
        arrowStep = 4;
        arrowSprite->setPosition(arrowPath[4]);
        scheduleOnce("arrow_animation", 1.8, [this] { arrow_animation(); });
    }
}

void level_3::arrow_animation() {
    auto step = [this] {
        arrowSprite->runAction(Sequence::create({Show::create(), MoveTo::create(0.5, arrowPath[arrowStep]),
                                                 CallFunc::create([this] { arrow_animation(); })}));
    };
    if (arrowStep < 4) {  // beside the card: 2, 3, 1, 2, 3, 1, ...
        arrowStep += 1;
        step();
        if (arrowStep == 3) arrowStep = 0;
    } else {  // turned over, above the keypad picture: 5, 6, 5, 6, ...
        arrowSprite->setRotation(180);
        arrowStep += 1;
        step();
        if (arrowStep == 6) arrowStep = 4;
    }
}

void level_3::recipat_function() {
    pleaseWait(2);
    if (transaction == BalanceInquiry) {
        // The balance as it is now: a withdrawal earlier in this visit has changed it.
        resultLabels[2]->setString(storedBalance());
        for (int i = 1; i <= 3; ++i) showAfter(resultLabels[i], 2.2);
    } else {
        showAfter(resultLabels[3], 2.2);
    }
    for (int i = 0; i <= 4; ++i) hideAfter(menuLabels[i], 0);
    scheduleOnce("scale_Card", 2.0, [this] { scale_Card(); });
}

void level_3::recipat_action() {
    playEffect("receipt.mp3");
    receiptStrip->runAction(Sequence::create({MoveTo::create(1.0, at(669, 704)), FadeTo::create(0, 0)}));
    receiptSheet->runAction(Sequence::create({DelayTime::create(1.0), FadeTo::create(0, 255)}));
}

void level_3::doller_animation() {
    // The card can be taken back in a withdrawal before any amount was chosen: no note then.
    if (notesLeft < 1 || notesLeft > kMaxNotes) return;
    playEffect("money2.mp3");
    Sprite* note = noteSprites[notesLeft];
    Action* frames = Animate::create({"Doller_note_1.png", "Doller_note_2.png", "Doller_note_3.png",
                                      "Doller_note_4.png", "Doller_note_5.png"},
                                     0.1);
    note->runAction(Sequence::create({Show::create(), frames, CallFunc::create([this] { doller_Count(); })}));
}

void level_3::doller_Count() {
    if (notesLeft == 1) {
        unlockAfter(0.5);
        addNoteToBalance();
        balanceValueLabel->setString(storedBalance());
        // Every note counted: the balance it has made.
        readAloud::sayAfter(readAloud::join({{"new_balance_is"}, readAloud::dollars(balanceValue())}));
    } else {
        touchLocked = true;
        notesLeft -= 1;
        addNoteToBalance();
        balanceValueLabel->setString(storedBalance());
        doller_animation();
    }
}

void level_3::layer_open() {
    if (!noticeOpen) {
        noticeOpen = true;
        readAloud::say({"lots_of_money"});
        noticeLayer->runAction(ScaleTo::create(0.5, designScale()));
        unlockAfter(0.5);
    } else {
        noticeOpen = false;
        noticeLayer->runAction(ScaleTo::create(0.5, 0));
    }
}

void level_3::amount_SOund() { playEffect("preMoney.mp3"); }
