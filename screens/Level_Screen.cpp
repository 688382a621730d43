// SPDX-License-Identifier: MIT
#include "Level_Screen.h"

#include "app/CommanBridge.h"
#include "app/Language.h"
#include "app/Money.h"
#include "app/ReadAloud.h"
#include "app/StoreKeys.h"
#include "app/Taps.h"
#include "engine/action.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/sprite.h"

using namespace eng;

// Builds the level select, then drives it from touches and the Back key. A finger going down on a
// level button only records it in touchedLevel and has its name said; onTouchesEnded opens the
// level if the finger lifts on that same button. The home button acts at touch-down instead. Both
// ways out disable touchListener, and nothing here enables it again, so one tap decides the visit.
// The balance and the PIN are read from the store once, during init.
bool Level_Screen::init() {
    if (!Layer::init()) return false;

    CommanBridge::getInstance()->showFullAd();

    scheduleOnce("enableKeypad", 1.0, [this] { enableKeypad(); });
    setKeypadEnabled(true);
    touchListener = EventListenerTouchAllAtOnce::create();
    touchListener->onTouchesBegan = [this](const TouchBatch& t, Event* e) { onTouchesBegan(t, e); };
    touchListener->onTouchesMoved = [this](const TouchBatch& t, Event* e) { onTouchesMoved(t, e); };
    touchListener->onTouchesEnded = [this](const TouchBatch& t, Event* e) { onTouchesEnded(t, e); };
    // A cancelled touch has to forget its button as well, or a later lift could open a level that
    // is no longer being pressed.
    touchListener->onTouchesCancelled = [this](const TouchBatch&, Event*) { touchedLevel = -1; };
    Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(touchListener, this);

    backgroundSprite = addSprite(this, "level_background.png", at(384, 512));
    cloudSprites[0] = addSprite(this, "cloud_1.png", at(606, 931));
    cloudSprites[1] = addSprite(this, "cloud_2.png", at(226, 773));

    snowEffect = ParticleSnow::create();
    snowEffect->setPosition(at(384, 1024));
    snowEffect->setScale(designScale());
    snowEffect->setSpeed(80);
    addChild(snowEffect, 0);

    // The numbered levels in reading order, the home button where reading starts and the
    // balance across from it (mirrored in a game that reads right to left).
    levelButtons[0] = addSprite(this, "Level_1.png", at(readingX(135), 322));
    levelButtons[1] = addSprite(this, "Level_2.png", at(readingX(390), 294));
    levelButtons[2] = addSprite(this, "Level_3.png", at(readingX(633), 297));

    homeButton = addSprite(this, "Home.png", at(readingX(-560), 975));
    homeButton->setScale(0.6f * designScale());
    homeButton->setOpacity(255);

    balancePanel = addSprite(this, "Doller_penal.png", at(readingX(664), 970));
    const int balance = store().getIntegerForKey(keys::Current_Balence);
    balanceLabel = addLabel(this, money::amount(balance).c_str(), 30, at(readingX(663), 976), true,
                            Color3B::white(), 160);

    sparkleEffect = ParticleSystem::create("New_Event_Complete.plist");
    sparkleEffect->setPosition(at(384, 512));
    sparkleEffect->setScale(designScale());
    addChild(sparkleEffect, 0);

    // Under the card's button; the PIN's digits read left to right in every language.
    const Vec2 captionAt = at(readingX(136), 180);
    // TRANSLATORS: level select, over the four PIN digits; one line of about 230 pixels at 30.
    pinCaptionLabel = addLabel(this, tr("Update Your PIN"), 30, captionAt, false, Color3B::black(), 260);
    // The digits are centred on 137.5, halfway between 85 and 190. Adding one shift to all four
    // moves the block to its mirrored place without reversing the digits: if readingX(137.5) gave
    // 630.5, the shift would be 493 and they would stand at 578, 613, 648 and 683.
    const float digitX[4] = {85, 120, 155, 190}, shift = readingX(137.5f) - 137.5f;
    for (int p = 0; p < 4; ++p)
        pinDigitLabels[p] = addLabel(this, "0", 40, at(digitX[p] + shift, 140), false, Color3B::black(), 35);

    cloudSprites[0]->runAction(cloudDrift(at(-600, 931), at(1200, 931), 15, 25));
    cloudSprites[1]->runAction(cloudDrift(at(-1200, 773), at(1200, 773), 20, 35));
    // The button arrives two seconds after the start (1.5 waiting, 0.5 moving). onTouchesBegan
    // repeats this target to answer early taps, so the two positions must change together.
    homeButton->runAction(
        Sequence::create({DelayTime::create(1.5), MoveTo::create(0.5, at(readingX(60), 965))}));
    sparkleEffect->stopSystem();

    readAloud::Phrase words = readAloud::join({{"you_have"}, readAloud::dollars(balance)});
    if (store().getBoolForKey(keys::password_reset)) {
        pinCaptionLabel->setVisible(true);
        std::string pin;
        // Store keys count from 1 and the labels from 0, so p = 3 fills pinDigitLabels[2]. The
        // same text is added to pin, which keeps the spoken digits equal to the shown ones.
        for (int p = 1; p <= 4; ++p) {
            char digit[16];
            std::snprintf(digit, sizeof digit, "%d",
                          store().getIntegerForKey(indexedKey(keys::Pssword_fmt, p).c_str()));
            pinDigitLabels[p - 1]->setString(digit);
            pinDigitLabels[p - 1]->setVisible(true);
            pin += digit;
        }
        // The PIN to remember, digit by digit, after the balance.
        words = readAloud::join(
            {words, {readAloud::kPause, "update_your_pin", readAloud::kPause}, readAloud::digits(pin)});
    }
    readAloud::sayFirst(words);
    // The header gives touchedLevel no starting value; -1 makes onTouchesEnded ignore a lift that
    // follows no press on a level button.
    touchedLevel = -1;
    return true;
}

void Level_Screen::enableKeypad() { setKeypadEnabled(true); }

void Level_Screen::onTouchesBegan(const TouchBatch& touches, Event*) {
    if (touches.empty()) return;
    Vec2 p = convertToNodeSpace(touches.back()->getLocation());

    // The order has to match levelButtons and the cases in openLevel, since one index is used for
    // all three.
    const char* names[3] = {"my_card", "atm", "shop"};
    for (int i = 0; i < 3; ++i) {
        if (levelButtons[i]->getBoundingBox().containsPoint(p)) {
            // The name on touch-down; the level opens when the finger lifts on the button.
            touchedLevel = i;
            readAloud::sayName(names[i]);
            return;
        }
    }
    if (homeButton->getBoundingBox().containsPoint(p)) {
        goHome();
        return;
    }
    // The home button still on its way to its corner answers a tap at its place.
    const Vec2 rest = at(readingX(60), 965);
    // The content size is unscaled, so the button's 0.6 scale is applied by hand. With a content
    // width of 100 and designX(1) equal to 1, w is 60 and the area reaches 30 to each side of the
    // resting point.
    const Size s = homeButton->getContentSize();
    const float w = s.width * 0.6f * designX(1), h = s.height * 0.6f * designY(1);
    if (Rect(rest.x - w / 2, rest.y - h / 2, w, h).containsPoint(p)) taps::answerIgnored(homeButton);
}

// Expects an index from 0 to 2, which is what onTouchesBegan records. Touches go off first, so a
// second tap cannot start another level while this one is opening.
void Level_Screen::openLevel(int index) {
    touchListener->setEnabled(false);
    playEffect("particle_sparkle.mp3");
    pressEffect(levelButtons[index]);
    sparkleEffect->setPosition(levelButtons[index]->getPosition());
    sparkleEffect->resetSystem();
    switch (index) {
        case 0:
            switchTo(ScreenId::CardSetUp, 1.0);
            break;
        case 1:
            switchTo(ScreenId::CashMachine, 1.0);
            break;
        default:
            switchTo(ScreenId::Shop, 0.5);
            break;
    }
}

void Level_Screen::goHome() {
    playEffect("tap button.mp3");
    touchListener->setEnabled(false);
    homeButton->runAction(Sequence::create({ScaleTo::create(0.2, designX(0.5), designY(0.5)),
                                            ScaleTo::create(0.2, designX(0.6), designY(0.6))}));
    switchTo(ScreenId::MainMenu, 1.0);
}

void Level_Screen::onTouchesMoved(const TouchBatch& touches, Event*) {
    if (touches.empty()) return;
    Vec2 p = convertToNodeSpace(touches.back()->getLocation());
    logTouchMoved(p);
}

void Level_Screen::onTouchesEnded(const TouchBatch& touches, Event*) {
    // The press is copied and cleared before any check, so a lift that opens nothing still leaves
    // no old press behind.
    const int level = touchedLevel;
    touchedLevel = -1;
    if (touches.empty() || level < 0) return;
    Vec2 p = convertToNodeSpace(touches.back()->getLocation());
    // Pressing button 0 and lifting over button 1 opens neither, which lets a child slide off a
    // button to change their mind.
    if (levelButtons[level]->getBoundingBox().containsPoint(p)) openLevel(level);
}

void Level_Screen::onKeyReleased(int keyCode) {
    if (keyCode != KEY_BACK) return;
    setKeypadEnabled(false);
    switchTo(ScreenId::MainMenu, 0.7);
}
