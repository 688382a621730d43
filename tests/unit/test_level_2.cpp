// SPDX-License-Identifier: MIT
// The shop, seen where a QA script cannot look: where the shops, items and prices stand, where
// the shop layer comes to rest, what the cart holds and in which order it is drawn, how the
// notice grows and shrinks, the fades out, and which touches stay silent.
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/StoreKeys.h"
#include "engine/audio.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/random.h"
#include "engine/sprite.h"
#include "engine/store.h"
#include "engine/texture.h"
#include "engine_fixture.h"
#include "levels/level_2.h"
#include "levels/level_3.h"
#include "screens/Main_Screen.h"

using namespace eng;

namespace {

// Plays the shop by queueing touches and stepping frames, then reads the result from the node
// tree, the stored balance and the list of played sounds. Random prices and cart spots are
// predicted by seeding the same source and drawing from it in the order in which the shop does.
// Nodes are found by their position among their siblings, so a change in the order in which the
// screen is built breaks the helpers as well as the checks. The store, audio and texture cache are
// shared by the process and are reset around each test. Tests with a table reset the director and
// call SetUp again for each case.
constexpr uint64_t kSeed = 42;
// A point inside the cart's drop area. Reaching it with a move is enough to buy.
constexpr Vec2 kDropZoneCentre{230, 627};

// A test calls open() first, then touches and waits, and then reads the state. The node helpers
// need a running scene, so they cannot be used before open().
class ShopTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Set after the base SetUp and before any scene is built, because the positions in these
        // tests belong to this size.
        screenSize = {768, 1024};
        Store::setInstance(nullptr);
        AudioEngine::instance().reset();
    }
    void TearDown() override {
        // One test installs a sink that writes to a local vector. It must be gone before anything
        // else logs, or the line would go to a vector that no longer exists.
        setDebugLogSink(nullptr);
        EngineTest::TearDown();
        Store::setInstance(nullptr);
        AudioEngine::instance().reset();
        TextureCache::instance().clear();  // the cache would keep the shop's pictures to the end
    }

    /// Opens the shop with `balance` and waits for the start lock to end.
    void open(int balance, bool waitForUnlock = true) {
        // The balance has to be stored before the scene is created, since the panel shows it from
        // the start.
        Store::instance().setIntegerForKey(keys::Current_Balence, balance);
        // Seeded directly before the build, so that the shop's first draws are the same ones that
        // seededPrices() makes.
        seedRandom(kSeed);
        director().runWithScene(level_2::createScene());
        frames(1);
        if (waitForUnlock) wait(2.0);
        // Drops the sounds so far, so a test sees only those its own touches cause.
        sounds();
    }
    /// The 54 prices the shop draws for kSeed, [s][k] as (s - 1) * 9 + k - 1, and the random
    /// source left where the build leaves it.
    static std::vector<int> seededPrices() {
        seedRandom(kSeed);
        std::vector<int> prices;
        // Shops in the outer order and items in the inner one, as in the shop. Each draw of 7 to
        // 10 gives a price of 70, 80, 90 or 100.
        for (int i = 0; i < level_2::kShops * level_2::kItems; ++i) prices.push_back(10 * randomInt(7, 10));
        return prices;
    }
    // Shops and items count from 1: item 3 of shop 2 is at 9 + 2 = 11.
    static int price(const std::vector<int>& prices, int s, int k) {
        return prices[size_t((s - 1) * 9 + k - 1)];
    }

    // Sends one phase and runs one frame, so a drag is made of several calls and a test can look
    // at the screen between them.
    void touch(TouchPhase phase, Vec2 p) {
        director().queueTouches(phase, {{0, director().getView()->designToView(p)}});
        frames(1);
    }
    // Both phases are queued before the single frame, so press and release arrive together and no
    // move lies between them.
    void tap(Vec2 p) {
        const Vec2 px = director().getView()->designToView(p);
        director().queueTouches(TouchPhase::Began, {{0, px}});
        director().queueTouches(TouchPhase::Ended, {{0, px}});
        frames(1);
    }
    /// Picks the item at `at` and drags it into the cart.
    void buy(Vec2 at) {
        touch(TouchPhase::Began, at);
        // The purchase happens on this move; the release after it only finishes the touch.
        touch(TouchPhase::Moved, kDropZoneCentre);
        touch(TouchPhase::Ended, kDropZoneCentre);
    }
    // Sixty frames make a second. Adding a half rounds to the nearest frame, so 0.95 s is 57
    // frames even if the product comes out slightly below 57.
    void wait(double seconds) { frames(int(seconds * 60 + 0.5)); }
    // Reading also empties the list, which is why some tests call this only to discard earlier
    // sounds.
    std::vector<std::string> sounds() { return AudioEngine::instance().takePlayedEffects(); }
    int balance() { return Store::instance().getIntegerForKey(keys::Current_Balence); }

    // Looked up anew on each call, so after a change of scene it gives the new screen.
    Node* screen() { return director().getRunningScene()->getChildren().front(); }
    Node* child(size_t i) { return screen()->getChildren().at(i); }
    // The screen layer's children in drawing order.
    Node* shopLayer() { return child(0); }
    // The cast is not checked; it relies on the order that the drawing order test confirms.
    Sprite* girl() { return static_cast<Sprite*>(child(1)); }
    Node* backArrow() { return child(2); }
    Node* nextArrow() { return child(3); }
    Node* noticeLayer() { return child(8); }
    /// Shop s's nodes in the shop layer: background, 9 items, 9 price labels.
    Node* shopNode(int s, int i) { return shopLayer()->getChildren().at(size_t((s - 1) * 19 + i)); }
    Sprite* item(int s, int k) { return static_cast<Sprite*>(shopNode(s, k)); }
    // Labels follow the background and nine items, so label 1 of a shop is its node 10. In shop 2
    // that is 19 + 10 = 29 in the whole layer.
    Label* priceLabel(int s, int k) { return static_cast<Label*>(shopNode(s, 9 + k)); }
    static std::string fileOf(Node* n) {
        // Layers, labels and particles are not sprites and give an empty name, which the expected
        // lists use as a placeholder.
        auto* s = dynamic_cast<Sprite*>(n);
        return s ? s->getFileName() : std::string();
    }
    std::vector<std::string> girlChildren() {
        std::vector<std::string> out;
        for (Node* n : girl()->getChildren()) out.push_back(fileOf(n));
        return out;
    }
};

TEST_F(ShopTest, PricesAreDrawnInBuildOrderAndEachLabelShowsItsItemsPrice) {
    // open() seeds again, so drawing the prices here does not shift those of the shop.
    const std::vector<int> prices = seededPrices();
    open(0, false);
    for (int s = 1; s <= 6; ++s) {
        EXPECT_EQ(fileOf(shopNode(s, 0)), "Shop_bg_" + std::to_string(s) + ".png");
        for (int k = 1; k <= 9; ++k) {
            SCOPED_TRACE("item " + std::to_string(s) + "_" + std::to_string(k));
            EXPECT_EQ(item(s, k)->getFileName(),
                      "item_" + std::to_string(s) + "_" + std::to_string(k) + ".png");
            const int p = price(prices, s, k);
            EXPECT_TRUE(p == 70 || p == 80 || p == 90 || p == 100) << p;
            EXPECT_EQ(priceLabel(s, k)->getString(), "$" + std::to_string(p));
            EXPECT_EQ(item(s, k)->getRotation(), 90);
            EXPECT_EQ(priceLabel(s, k)->getRotation(), 90);
        }
    }
}

TEST_F(ShopTest, ShopsStandOneScreenApartBelowTheVisibleOne) {
    open(0, false);
    struct Spot {
        Node* node;
        Vec2 at;
    };
    // Each shop lies 1024 below the one before. The background of shop 6 is at 512 - 5 * 1024 =
    // -4608, and item 5 of shop 2 at 481 - 1024 = -543.
    const Spot spots[] = {
        {shopNode(1, 0), {384, 512}},
        {shopNode(6, 0), {384, -4608}},
        {item(1, 1), {574, 711}},
        {item(2, 5), {391, -543}},
        {item(6, 9), {209, 243 - 5120}},
        {priceLabel(1, 7), {337, 660}},
        {priceLabel(4, 4), {555, 757 - 3072}},
        {priceLabel(6, 9), {275, 173 - 5120}},
    };
    for (const Spot& spot : spots) {
        EXPECT_EQ(spot.node->getPosition(), spot.at) << fileOf(spot.node);
    }
    EXPECT_EQ(shopLayer()->getPosition(), (Vec2{0, 0}));
}

TEST_F(ShopTest, ScreenDrawsShopsGirlArrowsPanelSparkleHomeThenNotice) {
    open(100, false);
    const std::vector<std::string> files = {
        "", "girl_anim_1.png", "back.png", "back.png", "Doller_penal.png", "", "", "Home.png", ""};
    // The loop below reads a child for each expected name, so a wrong count stops the test first.
    ASSERT_EQ(screen()->getChildren().size(), files.size());
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(fileOf(child(i)), files[i]) << i;
    EXPECT_NE(dynamic_cast<Label*>(child(5)), nullptr);
    EXPECT_EQ(static_cast<Label*>(child(5))->getString(), "$100");
    EXPECT_NE(dynamic_cast<ParticleSystem*>(child(6)), nullptr);
    EXPECT_FALSE(static_cast<ParticleSystem*>(child(6))->isActive());
    EXPECT_EQ(girlChildren(), (std::vector<std::string>{"card.png", "card_up.png"}));
    EXPECT_FALSE(backArrow()->isVisible());
    EXPECT_TRUE(nextArrow()->isVisible());
    // The notice is part of the screen from the start and is hidden only by its scale of 0.
    EXPECT_EQ(noticeLayer()->getScale(), 0);
}

TEST_F(ShopTest, GirlWaitsOneSecondThenWalksInForTwo) {
    // Waiting for the lock would use up the first two seconds, and the standstill and the start of
    // the walk could not be seen.
    open(0, false);
    EXPECT_EQ(girl()->getPosition(), (Vec2{321, 1860}));
    wait(0.95);
    EXPECT_EQ(girl()->getPosition(), (Vec2{321, 1860}));
    EXPECT_EQ(girl()->getFileName(), "girl_anim_1.png");
    wait(0.5);  // the walk has started
    EXPECT_LT(girl()->getPositionY(), 1860);
    EXPECT_EQ(girl()->getFileName(), "girl_anim_2.png");
    // With the frame run by open() this makes about 3.07 s, just past one second of waiting and
    // two of walking.
    wait(1.6);
    EXPECT_EQ(girl()->getPosition(), (Vec2{321, 860}));
}

TEST_F(ShopTest, QuickArrowPressesRestExactlyOneScreenPerPress) {
    struct Case {
        const char* name;
        std::vector<Vec2> presses;  // 0.5 s apart
        float restY;
        bool backShown, nextShown;
    };
    const Vec2 next{59, 150}, back{52, 948};
    // The layer rests at 1024 for each shop passed: two steps on and one back leave 1024. In the
    // fifth case the sixth press hits an arrow already hidden, so the layer stays at 5 * 1024 =
    // 5120.
    const Case cases[] = {
        {"next", {next}, 1024, true, true},
        {"next next", {next, next}, 2048, true, true},
        {"next next back", {next, next, back}, 1024, true, true},
        {"to shop 6", {next, next, next, next, next}, 5120, true, false},
        {"to shop 6 and a hidden next", {next, next, next, next, next, next}, 5120, true, false},
        {"next back", {next, back}, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings each case back to shop 1, as the layer's position and the arrows would otherwise
        // carry over.
        director().reset();
        SetUp();
        open(0);
        for (Vec2 p : c.presses) {
            tap(p);
            wait(0.5);
        }
        wait(2.0);
        EXPECT_EQ(shopLayer()->getPositionX(), 0);
        // Two overlapping moves add up exactly; more of them may leave a float rounding step.
        if (c.presses.size() <= 2)
            EXPECT_EQ(shopLayer()->getPositionY(), c.restY);
        else
            EXPECT_FLOAT_EQ(shopLayer()->getPositionY(), c.restY);
        EXPECT_EQ(backArrow()->isVisible(), c.backShown);
        EXPECT_EQ(nextArrow()->isVisible(), c.nextShown);
    }
}

TEST_F(ShopTest, DraggedCopyRidesOverEverythingAndTheBoughtPictureLandsInTheCart) {
    std::vector<int> prices = seededPrices();
    // The two draws directly after the 54 prices, x before y. Any other draw between the build and
    // the first purchase would move the spot.
    const int x = randomInt(533, 670), y = randomInt(150, 220);  // the first purchase's spot
    // Enough for two purchases even at the highest price of 100.
    open(300);
    std::vector<std::string> log;
    setDebugLogSink([&](const std::string& line) { log.push_back(line); });

    touch(TouchPhase::Began, {574, 711});
    Node* copy = screen()->getChildByTag(level_2::kDragTag);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(fileOf(copy), "move_item_1_1.png");
    EXPECT_EQ(copy->getLocalZOrder(), 10);
    EXPECT_EQ(screen()->getChildren().back(), copy);
    EXPECT_EQ(copy->getRotation(), 90);
    EXPECT_EQ(copy->getScale(), 1);
    EXPECT_EQ(copy->getPosition(), (Vec2{574, 711}));
    EXPECT_TRUE(item(1, 1)->isVisible());

    touch(TouchPhase::Moved, {450, 650});
    EXPECT_EQ(copy->getPosition(), (Vec2{450, 650}));
    // Entering the drop area buys at once, without a release, and removes the dragged copy. `copy`
    // must not be used after this.
    touch(TouchPhase::Moved, kDropZoneCentre);
    EXPECT_EQ(screen()->getChildByTag(level_2::kDragTag), nullptr);
    EXPECT_EQ(balance(), 300 - price(prices, 1, 1));
    EXPECT_EQ(log, (std::vector<std::string>{"1  1: x=450,y=650", "0  0: x=230,y=627"}));
    EXPECT_EQ(sounds(), (std::vector<std::string>{"click.mp3", "gotitem.mp3"}));

    // The bought picture lies between the two parts of the cart, so it is drawn over the back one
    // and behind the front one.
    ASSERT_EQ(girlChildren(), (std::vector<std::string>{"card.png", "move_item_1_1.png", "card_up.png"}));
    Node* bought = girl()->getChildren()[1];
    EXPECT_EQ(bought->getLocalZOrder(), 2);
    EXPECT_EQ(bought->getScale(), 0.7f);
    EXPECT_EQ(bought->getRotation(), 0);
    auto* sparkle = static_cast<ParticleSystem*>(child(6));
    EXPECT_TRUE(sparkle->isActive());
    EXPECT_EQ(sparkle->getPosition(), (Vec2{198, 483}));
    wait(0.5);
    EXPECT_EQ(bought->getPosition(), (Vec2{float(x), float(y)}));

    // The touch is released and half a second passes before the second purchase, which needs the
    // screen unlocked.
    touch(TouchPhase::Ended, kDropZoneCentre);
    wait(0.5);
    buy({574, 711});
    // Buying the same item again adds a second picture and takes the same price once more.
    EXPECT_EQ(girlChildren(), (std::vector<std::string>{"card.png", "move_item_1_1.png", "move_item_1_1.png",
                                                        "card_up.png"}));
    EXPECT_EQ(balance(), 300 - 2 * price(prices, 1, 1));
}

TEST_F(ShopTest, NoticeGrowsInHalfASecondAndCancelShrinksItFromHalfASecondToOne) {
    open(60);  // every item is dearer
    tap({574, 711});
    EXPECT_EQ(sounds(), std::vector<std::string>{"click.mp3"});
    EXPECT_GT(noticeLayer()->getScale(), 0);
    // Halfway through the growth the scale is near 0.5. The wide bounds leave room for a frame
    // more or less.
    wait(0.25);
    EXPECT_GT(noticeLayer()->getScale(), 0.3f);
    EXPECT_LT(noticeLayer()->getScale(), 0.7f);
    wait(0.25);
    EXPECT_EQ(noticeLayer()->getScale(), 1);

    tap({255, 320});
    EXPECT_EQ(sounds(), std::vector<std::string>{"tap button.mp3"});
    // The notice is still at full size, because the shrinking starts only half a second after the
    // tap. The next wait ends near 0.75 s, in the middle of it.
    wait(0.45);
    EXPECT_EQ(noticeLayer()->getScale(), 1);
    wait(0.3);
    EXPECT_GT(noticeLayer()->getScale(), 0.3f);
    EXPECT_LT(noticeLayer()->getScale(), 0.7f);
    wait(0.25);
    EXPECT_EQ(noticeLayer()->getScale(), 0);
    EXPECT_EQ(balance(), 60);
}

// Touches that must not act: nothing happens, except that a button or item the lock holds off
// answers with the soft sound.
TEST_F(ShopTest, TouchesThatMustNotActDoNothing) {
    struct Case {
        const char* name;
        int balance;
        bool unlocked;
        bool openNotice;  // touch a too-dear item first
        Vec2 at;
        bool answered;
    };
    const Case cases[] = {
        {"hidden back at shop 1", 100, true, false, {52, 948}, false},
        {"an empty spot", 100, true, false, {700, 500}, false},
        {"next in the start lock", 100, false, false, {59, 150}, true},
        {"an item in the start lock", 100, false, false, {574, 711}, true},
        {"next behind the notice", 60, true, true, {59, 150}, false},
        {"home behind the notice", 60, true, true, {720, 974}, false},
        {"an item behind the notice", 60, true, true, {574, 711}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        director().reset();
        SetUp();
        open(c.balance, c.unlocked);
        // The notice is given time to reach its full size, and the click that opened it is
        // discarded, so only the tap under test is judged.
        if (c.openNotice) {
            tap({574, 711});
            wait(0.6);
            sounds();
        }
        tap(c.at);
        EXPECT_EQ(sounds(),
                  c.answered ? std::vector<std::string>{"soft_tap.mp3"} : std::vector<std::string>{});
        EXPECT_EQ(screen()->getChildByTag(level_2::kDragTag), nullptr);
        EXPECT_FALSE(director().isInTransition());
        // An open notice must stay fully open and a closed one closed, so the touch may not even
        // start its animation.
        EXPECT_EQ(noticeLayer()->getScale(), c.openNotice ? 1 : 0);
    }
}

TEST_F(ShopTest, OkAndHomeFadeOutInOneSecond) {
    struct Case {
        const char* name;
        int balance;
        bool openNotice;
        Vec2 at;
        bool toCashMachine;
    };
    const Case cases[] = {
        {"ok", 60, true, {255, 700}, true},
        {"home", 100, false, {720, 974}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        director().reset();
        SetUp();
        open(c.balance);
        if (c.openNotice) {
            tap({574, 711});
            wait(0.6);
        }
        sounds();
        tap(c.at);
        EXPECT_EQ(sounds(), std::vector<std::string>{"tap button.mp3"});
        int n = 0;
        // The limit of 600 frames ends the loop if the fade never finishes; the count check then
        // fails instead of the test hanging.
        while (director().isInTransition() && n < 600) {
            frames(1);
            ++n;
        }
        EXPECT_EQ(n, 60);
        // Read only after the fade, when the running scene is the one that the button leads to.
        Node* next = screen();
        EXPECT_EQ(dynamic_cast<level_3*>(next) != nullptr, c.toCashMachine);
        EXPECT_EQ(dynamic_cast<Main_Screen*>(next) != nullptr, !c.toCashMachine);
    }
}

TEST_F(ShopTest, CancelledDragTakesTheCopyAwayUnpaidAndUnlocksHalfASecondLater) {
    open(200);
    touch(TouchPhase::Began, {574, 711});
    touch(TouchPhase::Moved, {450, 650});
    ASSERT_NE(screen()->getChildByTag(level_2::kDragTag), nullptr);
    // The touch is cancelled over the cart, where a move would have bought the item. The balance
    // therefore shows that a cancelled touch never pays.
    touch(TouchPhase::Cancelled, kDropZoneCentre);
    EXPECT_EQ(screen()->getChildByTag(level_2::kDragTag), nullptr);
    EXPECT_EQ(balance(), 200);
    EXPECT_EQ(girlChildren(), (std::vector<std::string>{"card.png", "card_up.png"}));
    wait(0.45);
    sounds();
    // This tap comes in the 28th frame after the cancel, short of the 30 that make half a second.
    // The three frames waited below take it past that point.
    tap({574, 711});
    EXPECT_EQ(sounds(), std::vector<std::string>{"soft_tap.mp3"});  // still locked: only answered
    EXPECT_EQ(screen()->getChildByTag(level_2::kDragTag), nullptr);
    wait(0.05);
    touch(TouchPhase::Began, {574, 711});
    EXPECT_NE(screen()->getChildByTag(level_2::kDragTag), nullptr);
}

}  // namespace
