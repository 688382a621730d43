// SPDX-License-Identifier: MIT
// Level 2, the shop: six shops stacked in one layer and scrolled by the arrows, nine items
// with random prices in each; an item dragged to the girl's cart is paid from the balance.
// An item dearer than the balance opens a notice that leads to the cash machine.
#pragma once
#include "app/ScreenFrame.h"
#include "engine/event.h"

namespace eng {
class Label;
class ParticleSystem;
class Sprite;
}  // namespace eng

class level_2 : public ScreenLayer {
public:
    static level_2* create() { return createScreen<level_2>(); }
    static eng::Scene* createScene() { return createScreenScene<level_2>(); }
    bool init() override;

    void onTouchesBegan(const eng::TouchBatch& touches, eng::Event* event);
    void onTouchesMoved(const eng::TouchBatch& touches, eng::Event* event);
    void onTouchesEnded(const eng::TouchBatch& touches, eng::Event* event);
    /// A touch the platform takes away ends like a lifted one: the dragged copy goes unpaid.
    void onTouchesCancelled(const eng::TouchBatch& touches, eng::Event* event);

    /// The forward walk; locks touches for 1.0 s unless a release is already pending.
    void girl_animation();
    /// Opens the notice when closed, closes it when open.
    void layer_open();

    static constexpr int kShops = 6;
    static constexpr int kItems = 9;
    /// Tag of the dragged copy of an item (a child of this layer).
    static constexpr int kDragTag = 1000;

private:
    void previousShop();
    void nextShop();
    void goHome();
    void touchItem(int s, int k, eng::Vec2 p);
    void pay();
    void dropPicked();
    eng::Vec2 touchPoint(const eng::TouchBatch& touches) const;

    eng::EventListenerTouchAllAtOnce* touchListener = nullptr;
    eng::Sprite* shopBackgrounds[8]{};  // 1..6
    eng::Sprite* backButton = nullptr;
    eng::Sprite* nextButton = nullptr;
    eng::Sprite* girlSprite = nullptr;
    eng::Sprite* cartSprite = nullptr;
    eng::Sprite* itemSprites[8][10]{};  // [1..6][1..9]
    eng::Sprite* cartFrontSprite = nullptr;
    eng::Sprite* balancePanel = nullptr;
    eng::Sprite* homeButton = nullptr;
    eng::Layer* shopLayer = nullptr;
    eng::Layer* noticeLayer = nullptr;
    eng::Sprite* noticeShade = nullptr;
    eng::Sprite* noticePanel = nullptr;
    eng::Sprite* okButton = nullptr;
    eng::Sprite* cancelButton = nullptr;
    eng::Sprite* noticeText = nullptr;
    eng::Label* priceLabels[8][10]{};  // [1..6][1..9]
    eng::Label* balanceLabel = nullptr;
    eng::ParticleSystem* sparkleEffect = nullptr;
    bool noticeOpen = false;
    int shopIndex = 0;   // shop shown minus one, 0..5
    int pickedShop = 0;  // 0 when nothing is dragged
    int pickedItem = 0;
    int itemPrices[8][15]{};  // [1..6][1..9], whole dollars
};
