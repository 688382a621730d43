// SPDX-License-Identifier: MIT
#include "level_2.h"

#include "app/Money.h"
#include "app/ReadAloud.h"
#include "app/StoreKeys.h"
#include "app/Taps.h"
#include "engine/action.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/random.h"
#include "engine/sprite.h"
#include "engine/text_shaper.h"

using namespace eng;

namespace {

// pos goes in unchanged while the scale is set here, so callers convert design points first, with
// at() or inShop().
Sprite* addSprite(Node* parent, const char* file, Vec2 pos, float rotation, int z = 0) {
    Sprite* s = Sprite::create(file);
    s->setPosition(pos);
    s->setScale(designScale());
    s->setRotation(rotation);
    parent->addChild(s, z);
    return s;
}

// A price or the balance: white, top left aligned, turned as the shop is drawn.
Label* addShopLabel(Node* parent, const char* text, float maxWidth) {
    // Made at {0, 0}: the caller sets the real position once it is known.
    Label* l = addLabel(parent, text, 30, {0, 0}, true, {255, 255, 255}, maxWidth);
    l->setAlignment(TextHAlignment::Left, TextVAlignment::Top);
    l->setRotation(90);
    return l;
}

// Read from the store on each call, with no copy kept in this class, so pay() sees the new amount
// as soon as it has written it.
int balance() { return store().getIntegerForKey(keys::Current_Balence); }

// Where an item and its price stand within its shop (design points, before the shop's shift).
struct Shelf {
    float itemX, itemY, labelX, labelY;
};
// clang-format off
constexpr Shelf kShelves[level_2::kShops][level_2::kItems] = {
    {{574, 711, 681, 714}, {584, 508, 682, 507}, {590, 293, 685, 298},
     {410, 714, 497, 710}, {409, 508, 493, 507}, {430, 290, 495, 319},
     {255, 710, 337, 660}, {263, 487, 334, 504}, {252, 295, 328, 297}},
    {{525, 684, 597, 687}, {524, 485, 592, 490}, {540, 285, 619, 296},
     {376, 687, 440, 691}, {391, 481, 444, 478}, {384, 291, 439, 197},
     {251, 693, 160, 694}, {244, 491, 292, 395}, {253, 269, 294, 161}},
    {{531, 688, 598, 687}, {533, 486, 600, 451}, {523, 283, 601, 283},
     {377, 679, 438, 682}, {376, 482, 439, 481}, {373, 285, 434, 241},
     {245, 696, 158, 698}, {246, 479, 285, 386}, {247, 272, 286, 177}},
    {{638, 685, 699, 688}, {637, 504, 705, 503}, {649, 313, 715, 304},
     {504, 681, 555, 757}, {497, 505, 545, 423}, {497, 310, 549, 234},
     {336, 705, 380, 624}, {347, 505, 388, 422}, {344, 310, 383, 220}},
    {{646, 691, 716, 696}, {642, 512, 717, 510}, {668, 314, 733, 307},
     {501, 688, 555, 760}, {500, 507, 543, 424}, {504, 311, 543, 220},
     {342, 707, 386, 626}, {343, 508, 383, 426}, {347, 312, 385, 220}},
    {{548, 755, 645, 777}, {541, 493, 643, 518}, {537, 242, 638, 255},
     {370, 764, 426, 688}, {374, 513, 428, 397}, {390, 242, 431, 154},
     {219, 761, 263, 660}, {219, 490, 273, 388}, {209, 243, 275, 173}},
};
// clang-format on

// The street runs the way the game reads: each next shop stands further along it, 1024 below
// the one before in the shop layer (to its right once the shop is turned upright), or above it
// (to its left) in a game that reads right to left.
float along() { return eng::text::rightToLeft() ? -1.0f : 1.0f; }

// Shop s stands 1024 * (s - 1) along the street from the visible screen inside the shop layer.
Vec2 inShop(int s, float x, float y) { return {designX(x), designY(y) - along() * 1024.0f * float(s - 1)}; }

Action* walk(std::vector<std::string> frames) { return Animate::create(std::move(frames), 0.5); }

}  // namespace

// Builds the whole scene once. Shops, items and prices hang on shopLayer, which slides; the girl,
// arrows, balance and notice hang on this layer and stay put while the street moves under them.
bool level_2::init() {
    if (!Layer::init()) return false;

    // Kept in a member because goHome() switches it off and onTouchesBegan() asks whether it is
    // still on.
    touchListener = EventListenerTouchAllAtOnce::create();
    touchListener->onTouchesBegan = [this](const TouchBatch& t, Event* e) { onTouchesBegan(t, e); };
    touchListener->onTouchesMoved = [this](const TouchBatch& t, Event* e) { onTouchesMoved(t, e); };
    touchListener->onTouchesEnded = [this](const TouchBatch& t, Event* e) { onTouchesEnded(t, e); };
    touchListener->onTouchesCancelled = [this](const TouchBatch& t, Event* e) { onTouchesCancelled(t, e); };
    Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(touchListener, this);

    shopLayer = Layer::create();
    addChild(shopLayer, 0);
    // Shops and items count from 1, matching the picture file names; index 0 of the arrays stays
    // unused, and a pickedShop of 0 can therefore mean "nothing dragged".
    for (int s = 1; s <= kShops; ++s) {
        std::string bg = indexedKey("Shop_bg_%d.png", s);
        // Reading left to right, shop 1 is centred at y 512, shop 2 at -512 and shop 3 at -1536;
        // reading right to left, shop 3 stands at 2560 instead.
        shopBackgrounds[s] =
            addSprite(shopLayer, bg.c_str(), at(384, 512 - along() * 1024 * float(s - 1)), 0);
        for (int k = 1; k <= kItems; ++k) {
            std::string file = "item_" + std::to_string(s) + "_" + std::to_string(k) + ".png";
            // The position is a placeholder; the loops below set it from kShelves.
            itemSprites[s][k] = addSprite(shopLayer, file.c_str(), {}, 90);
            // A multiple of ten, drawn once and kept for the life of this layer, so the label, the
            // spoken price and the amount paid agree.
            itemPrices[s][k] = 10 * randomInt(7, 10);
        }
        for (int k = 1; k <= kItems; ++k)
            priceLabels[s][k] = addShopLabel(shopLayer, money::amount(itemPrices[s][k]).c_str(), 95);
    }
    for (int s = 1; s <= kShops; ++s)
        for (int k = 1; k <= kItems; ++k) {
            // The table counts from 0 and the sprites from 1: shop 2, item 4 reads kShelves[1][3],
            // which is {376, 687, 440, 691}.
            const Shelf& shelf = kShelves[s - 1][k - 1];
            itemSprites[s][k]->setPosition(inShop(s, shelf.itemX, shelf.itemY));
        }
    for (int s = 1; s <= kShops; ++s)
        for (int k = 1; k <= kItems; ++k) {
            const Shelf& shelf = kShelves[s - 1][k - 1];
            priceLabels[s][k]->setPosition(inShop(s, shelf.labelX, shelf.labelY));
        }

    // She starts beyond the 1024-high screen at y 1860, waits 1 s and slides in to 860 over 2 s.
    // The wait matches the delay of the girl_animation() call scheduled at the end of init(), so
    // her legs start moving as she does.
    girlSprite = addSprite(this, "girl_anim_1.png", at(321, 1860), 90);
    girlSprite->runAction(Sequence::create({DelayTime::create(1.0), MoveTo::create(2.0, at(321, 860))}));
    // A child of the girl, so the cart and whatever pay() puts in it move with her.
    cartSprite = addSprite(girlSprite, "card.png", at(560, 158), 0, 0);
    // The front goes at z 5 and the cart at z 0; pay() adds bought items at z 2, so they appear
    // inside the cart, between the two.
    cartFrontSprite = addSprite(girlSprite, "card_up.png", at(560, 158), 0, 5);

    // Back at the start of the street, pointing there; next at its far end, pointing on.
    const bool rtl = along() < 0;
    backButton = addSprite(this, "back.png", rtl ? at(59, 150) : at(52, 948), rtl ? 270 : 90);
    // shopIndex starts at 0, the first shop, so there is nowhere to go back to yet.
    backButton->setVisible(false);
    nextButton = addSprite(this, "back.png", rtl ? at(52, 948) : at(59, 150), rtl ? 90 : 270);

    balancePanel = addSprite(this, "Doller_penal.png", at(731, 76), 90);
    balanceLabel = addShopLabel(this, money::amount(balance()).c_str(), 160);
    balanceLabel->setPosition(at(736, 81));

    sparkleEffect = ParticleSystem::create("New_Event_Complete.plist");
    sparkleEffect->setPosition(at(384, 512));
    sparkleEffect->setScale(designScale());
    addChild(sparkleEffect, 0);
    // Kept quiet until pay() moves it to the cart and restarts it with resetSystem().
    sparkleEffect->stopSystem();

    homeButton = addSprite(this, "Home.png", at(720, 974), 90);
    homeButton->setScale(float(0.6 * double(designScale())));
    homeButton->setOpacity(255);

    noticeLayer = Layer::create();
    addChild(noticeLayer, 0);
    // Closed means scaled to nothing, not hidden: the notice's buttons still count as visible, so
    // onTouchesBegan() must go by noticeOpen before testing them.
    noticeLayer->setScale(designScale() * 0);
    noticeShade = addSprite(noticeLayer, "transfrent_bg.png", at(384, 512), 90);
    noticePanel = addSprite(noticeLayer, "notice_penal.png", at(384, 512), 90);
    noticeText = addSprite(noticeLayer, "notice_1.png", at(450, 512), 90);
    okButton = addSprite(noticeLayer, "ok_btn.png", at(255, 700), 90);
    cancelButton = addSprite(noticeLayer, "cencel_btn.png", at(255, 320), 90);

    drawnSideways = true;
    // Locked from the start with no release of its own; the lock taken by girl_animation() one
    // second later brings the release.
    touchLocked = true;
    scheduleOnce("girl_animation", 1.0, [this] { girl_animation(); });
    return true;
}

// Gives the first touch of the batch in this layer's coordinates. The batch must not be empty; the
// handlers that call this return early on an empty one.
Vec2 level_2::touchPoint(const TouchBatch& touches) const {
    return convertToNodeSpace(touches.front()->getLocation());
}

// Sorts a new touch in order: an open notice takes it whole, then come the arrows and the home
// button, then the items. The lock is read afresh at each test, so an arrow that has just locked
// touches also keeps an item beneath it from being picked up.
void level_2::onTouchesBegan(const TouchBatch& touches, Event*) {
    if (touches.empty()) return;
    Vec2 p = touchPoint(touches);
    // The items need their own point because shopLayer is scrolled: p serves the buttons and the
    // dragged copy, q the items.
    Vec2 q = shopLayer->convertToNodeSpace(touches.front()->getLocation());
    // The notice's buttons take 25 more around their picture (the panel has room).
    auto area = [&](Sprite* button) {
        Rect r = taps::hitArea(button);
        if (button != okButton && button != cancelButton) return r;
        // The margin is added on both sides: at scale 1 a 100 x 60 button takes taps over 150 x
        // 110.
        const float m = 25 * designScale();
        return Rect(r.minX() - m, r.minY() - m, r.size.width + 2 * m, r.size.height + 2 * m);
    };
    auto hit = [&](Sprite* button) {
        return area(button).containsPoint(p) && !touchLocked && button->isVisible();
    };
    // A button the lock holds off answers the tap; nothing else happens.
    auto answered = [&](std::initializer_list<Sprite*> buttons) {
        // A drag also holds the lock, but the buttons should not wiggle for that, hence the
        // pickedShop test.
        if (!touchLocked || pickedShop > 0) return false;
        for (Sprite* b : buttons)
            if (b->isVisible() && area(b).containsPoint(p)) {
                taps::answerIgnored(b);
                return true;
            }
        return false;
    };

    if (noticeOpen) {
        if (answered({okButton, cancelButton})) return;
        if (hit(okButton)) {
            lock(0.5);
            playEffect("tap button.mp3");
            pressEffect(okButton);
            switchTo(ScreenId::CashMachine, 1.0);
        } else if (hit(cancelButton)) {
            // This lock outlasts the 0.5 s wait below. layer_open() is a toggle, so a second tap
            // getting through in that time would schedule another call and open the notice again.
            lock(0.8);
            playEffect("tap button.mp3");
            pressEffect(cancelButton);
            scheduleOnce("layer_open", 0.5, [this] { layer_open(); });
        }
        // Nothing behind an open notice may react, even when the tap misses both buttons.
        return;
    }

    if (answered({backButton, nextButton})) return;
    if (hit(backButton)) {
        previousShop();
    } else if (hit(nextButton)) {
        nextShop();
    } else if (homeButton->getBoundingBox().containsPoint(p)) {
        goHome();
        // Touches are off from here on; the items below are still tested for this one.
    }

    for (int s = 1; s <= kShops; ++s)
        for (int k = 1; k <= kItems; ++k) {
            // The loop does not stop at a hit. Once an item is picked up, touchLocked and
            // pickedShop are both set, so another item under the same point is neither picked nor
            // wiggled.
            if (!itemSprites[s][k]->getBoundingBox().containsPoint(q)) continue;
            if (!touchLocked)
                touchItem(s, k, p);
            else if (pickedShop == 0 && touchListener->isEnabled())
                taps::answerIgnored(itemSprites[s][k]);
        }
}

// There is no range check on shopIndex here or in nextShop(): hiding the back arrow at 0 and the
// next arrow at 5 is what keeps it within 0..5, since a hidden arrow takes no tap.
void level_2::previousShop() {
    lock(0.5);
    playEffect("tap button.mp3");
    pressEffect(backButton);
    shopIndex -= 1;
    if (shopIndex == 0) backButton->setVisible(false);
    // Matters when stepping from 5 to 4, where the next arrow had been hidden; further down it is
    // visible already.
    if (shopIndex <= 4) nextButton->setVisible(true);
    // The frames of girl_animation() run backwards, ending on the same standing picture.
    girlSprite->runAction(walk(
        {"girl_anim_5.png", "girl_anim_4.png", "girl_anim_3.png", "girl_anim_2.png", "girl_anim_1.png"}));
    float y = shopLayer->getPositionY();
    shopLayer->runAction(MoveTo::create(2.0, {designX(0), y - along() * designY(1024)}));
}

void level_2::nextShop() {
    lock(0.5);
    playEffect("tap button.mp3");
    pressEffect(nextButton);
    shopIndex += 1;
    if (shopIndex > 0) backButton->setVisible(true);
    if (shopIndex == 5) nextButton->setVisible(false);
    // This asks for a 1.0 s lock, but the 0.5 s release from above is already pending and stands.
    girl_animation();
    float y = shopLayer->getPositionY();
    // The layer moves against the street: reading left to right, going from y 0 to 1024 brings
    // shop 2, centred at -512 in the layer, to 512, the middle of the screen.
    shopLayer->runAction(MoveTo::create(2.0, {designX(0), y + along() * designY(1024)}));
}

void level_2::goHome() {
    playEffect("tap button.mp3");
    // Switched off for good, as the scene is about to be replaced; the 0.4 s bounce of the button
    // ends before the switch at 1.0 s.
    touchListener->setEnabled(false);
    homeButton->runAction(Sequence::create(
        {ScaleTo::create(0.2, designX(0.5), designY(0.5)),
         ScaleTo::create(0.2, float(double(designX(1)) * 0.6), float(double(designY(1)) * 0.6))}));
    switchTo(ScreenId::MainMenu, 1.0);
}

// Starts a drag of item k of shop s at p, or opens the notice if it costs too much. The price is
// spoken first, so it is heard in both cases.
void level_2::touchItem(int s, int k, Vec2 p) {
    playEffect("click.mp3");
    readAloud::say(readAloud::dollars(itemPrices[s][k]));
    // A price equal to the balance is accepted: with 80 left an 80 item can be bought, leaving 0,
    // while a 90 item opens the notice. This test is what keeps pay() from taking the balance
    // below zero.
    if (itemPrices[s][k] > balance()) {
        layer_open();
        return;
    }
    // No timed release here: the lock lasts as long as the drag, and pay() or dropPicked() must
    // end it. A new way out of a drag has to unlock too, or the shop stops responding.
    touchLocked = true;
    pickedShop = s;
    pickedItem = k;
    std::string file = "move_item_" + std::to_string(s) + "_" + std::to_string(k) + ".png";
    Sprite* copy = Sprite::create(file);
    // Added to this layer, not to shopLayer, so p can be used directly; the tag lets the other
    // handlers find the copy without a stored pointer.
    addChild(copy, 10, kDragTag);
    copy->setRotation(90);
    copy->setPosition(p);
}

void level_2::onTouchesMoved(const TouchBatch& touches, Event*) {
    if (touches.empty()) return;
    Vec2 p = touchPoint(touches);
    if (pickedShop > 0) {
        if (Node* copy = getChildByTag(kDragTag)) {
            copy->setPosition(p);
            // Covers x 195 to 265 and y 552 to 702 in design points. The copy's box is tested, not
            // the finger, so the purchase happens as soon as the picture's edge touches the zone,
            // without waiting for a lift.
            const Rect dropZone(designX(195), designY(552), designX(70), designY(150));
            // pay() removes the copy, so it must not be used after this call.
            if (dropZone.intersectsRect(copy->getBoundingBox())) pay();
        }
    }
    eng::log("%d  %d: x=%3.0f,y=%3.0f", pickedShop, pickedItem, double(p.x), double(p.y));
}

// Completes the purchase of the dragged item. pickedShop and pickedItem are needed for the price
// and the picture, so they are cleared only after both have been used; clearing them also makes
// later moves and the lift of this touch do nothing.
void level_2::pay() {
    removeChildByTag(kDragTag, true);
    // For example, a balance of 250 and a price of 80 store 170, which the label and the voice
    // then read back.
    storeInt(keys::Current_Balence, balance() - itemPrices[pickedShop][pickedItem]);
    balanceLabel->setString(money::number(balance()));
    readAloud::say(readAloud::join({{"new_balance_is"}, readAloud::dollars(balance())}));
    playEffect("gotitem.mp3");
    std::string file = "move_item_" + std::to_string(pickedShop) + "_" + std::to_string(pickedItem) + ".png";
    Sprite* bought = Sprite::create(file);
    girlSprite->addChild(bought, 2);
    sparkleEffect->setPosition(at(198, 483));
    sparkleEffect->resetSystem();
    bought->setScale(0.7f);
    // In the girl's own coordinates, as the item is her child; from here it drops to a random spot
    // in the cart, so purchases do not all land in one place.
    bought->setPosition(580, 232);
    pickedShop = 0;
    pickedItem = 0;
    int x = randomInt(533, 670);
    int y = randomInt(150, 220);
    bought->runAction(MoveTo::create(0.5, {float(x), float(y)}));
    // Ends the lock taken in touchItem(), just as the item's 0.5 s drop finishes.
    unlockAfter(0.5);
}

void level_2::onTouchesEnded(const TouchBatch& touches, Event*) {
    if (touches.empty()) return;
    // After a payment pickedShop is already 0, so lifting the finger does not cancel the purchase.
    if (pickedShop > 0) dropPicked();
}

void level_2::onTouchesCancelled(const TouchBatch& touches, Event* event) { onTouchesEnded(touches, event); }

// The copy never reached the cart: it goes, and nothing is paid.
void level_2::dropPicked() {
    pickedShop = 0;
    pickedItem = 0;
    // Releases the lock that touchItem() left without a timer.
    unlockAfter(0.5);
    removeChildByTag(kDragTag, true);
}

void level_2::girl_animation() {
    // Ends on girl_anim_1, the picture she was created with, so she comes to rest standing.
    girlSprite->runAction(walk(
        {"girl_anim_2.png", "girl_anim_3.png", "girl_anim_4.png", "girl_anim_5.png", "girl_anim_1.png"}));
    lock(1.0);
}

void level_2::layer_open() {
    if (noticeOpen) {
        // The flag changes at once, before the 0.5 s shrinking ends, so taps go to the shop again
        // from this moment.
        noticeOpen = false;
        noticeLayer->runAction(ScaleTo::create(0.5, designScale() * 0));
    } else {
        noticeOpen = true;
        readAloud::sayAfter({"not_enough_money"});  // after the price of the item touched
        noticeLayer->runAction(ScaleTo::create(0.5, designScale()));
        unlockAfter(0.5);
    }
}
