// SPDX-License-Identifier: MIT
#include "GrownUpsCorner.h"

#include <string>
#include <utility>

#include "GameApp.h"
#include "GameDialog.h"
#include "GrownUpGate.h"
#include "Language.h"
#include "Money.h"
#include "OverlayLayer.h"
#include "ReadAloud.h"
#include "ScreenFrame.h"
#include "ScreenId.h"
#include "StoreKeys.h"
#include "engine/action.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/sprite.h"

namespace tavrin {

namespace {

// --- the corner ------------------------------------------------------------------------------

class GrownUpsCorner : public OverlayLayer {
public:
    static GrownUpsCorner* create(std::function<void()> onClosed) {
        auto* c = new GrownUpsCorner();
        c->onClosed_ = std::move(onClosed);
        if (!c->init()) {
            c->release();
            return nullptr;
        }
        c->autorelease();
        return c;
    }

protected:
    bool init() override {
        if (!OverlayLayer::init()) return false;
        if (!addPicture("corner_panel.png", {384, 512})) return false;
        // TRANSLATORS: title of the grown-ups' settings panel; 600 pixels at 46.
        addText(tr("Grown-ups' corner"), 46, {384, 930});
        readAloud_ = addButton("corner_on.png", "", grownUpsCornerButton('R'), [this] {
            readAloud::setOn(!readAloud::isOn());
            refresh();
        });
        music_ = addButton("corner_on.png", "", grownUpsCornerButton('M'), [this] {
            GameApp::setMusicStatus(isMusicOn ? 0.0f : 1.0f);
            refresh();
        });
        sound_ = addButton("corner_on.png", "", grownUpsCornerButton('S'), [this] {
            GameApp::setSoundStatus(isSoundOn ? 0.0f : 1.0f);
            refresh();
        });
        // TRANSLATORS: button of the grown-ups' corner; 440 pixels at 40.
        addButton("corner_reset.png", trc("corner", "Start again"), grownUpsCornerButton('A'),
                  [] { askToStartAgain(); });
        // TRANSLATORS: button of the grown-ups' corner; 260 pixels at 40.
        addButton("corner_close.png", tr("Close"), grownUpsCornerButton('C'), [this] { close(onClosed_); });
        // The language (by its own name) and the money; a tap takes the next one.
        language_ = addButton("corner_close.png", "", grownUpsCornerButton('L'), [this] { nextLanguage(); });
        currency_ = addButton("corner_close.png", "", grownUpsCornerButton('$'), [this] { nextCurrency(); });
        // Under "Close", where it always stood; a longer translation shrinks to the panel's width.
        done_ = addText("", 30, {384, 260});
        // TRANSLATORS: small print at the foot of the grown-ups' corner; %s is the version.
        addText(format(tr("Tavrin %s - MIT licence"), TAVRIN_VERSION), 28, {384, 200});
        // TRANSLATORS: small print: the speech synthesiser voice the game speaks with, as the
        // README names it for this language.
        addText(tr("Voice: CMU US SLT (Festival)"), 24, {384, 164});
        refresh();
        return true;
    }
    void onBack() override { close(onClosed_); }

private:
    static std::string format(const char* pattern, const std::string& value) {
        std::string out = pattern;
        if (size_t at = out.find("%s"); at != std::string::npos) out.replace(at, 2, value);
        return out;
    }
    static void setSwitch(eng::Sprite* button, const char* name, bool on) {
        if (!button) return;
        button->setTexture(on ? "corner_on.png" : "corner_off.png");
        // TRANSLATORS: a switch of the grown-ups' corner: its name (%s: "Music") and state;
        // the whole line 440 pixels at 40.
        const std::string text = format(on ? tr("%s: on") : tr("%s: off"), name);
        setLabel(button, text);
    }
    static void setLabel(eng::Sprite* button, const std::string& text) {
        if (!button) return;
        if (eng::Label* label = labelOf(button))
            label->setString(text);
        else if (auto* l = eng::Label::createWithSystemFont(text, kGameFont, 40)) {
            const eng::Size cs = button->getContentSize();
            l->setAlignment(eng::TextHAlignment::Center, eng::TextVAlignment::Center);
            l->setPosition({cs.width / 2, cs.height / 2 + 4});
            l->setMaxWidth(cs.width - 40);  // clear of the button's round ends
            button->addChild(l, 1);
        }
    }
    static eng::Label* labelOf(eng::Node* button) {
        for (eng::Node* child : button->getChildren())
            if (auto* l = dynamic_cast<eng::Label*>(child)) return l;
        return nullptr;
    }
    void refresh() {
        // TRANSLATORS: names of the corner's three switches, each followed by ": on"/": off".
        setSwitch(readAloud_, tr("Read aloud"), readAloud::isOn());
        setSwitch(music_, tr("Music"), isMusicOn);
        setSwitch(sound_, tr("Sound effects"), isSoundOn);
        setLabel(language_, lang::current().name);
        setLabel(currency_, money::symbol() + " " + lang::currency());
    }
    // A new language brings its usual money; the menu under the corner and the corner itself
    // are made again in it.
    void nextLanguage() {
        const int next = (lang::currentIndex() + 1) % int(lang::all().size());
        lang::set(next, lang::defaultCurrency(next), true);
        remake();
    }
    void nextCurrency() {
        const std::vector<std::string> all = lang::currencies();
        size_t i = 0;
        while (i < all.size() && all[i] != lang::currency()) ++i;
        lang::set(lang::currentIndex(), all[(i + 1) % all.size()], true);
        remake();
    }

public:
    // Closes, then the menu and the corner come again in the language and money chosen now.
    void remake() {
        std::function<void()> closed = onClosed_;
        close([closed] {
            eng::Director::instance().replaceScene(sceneFor(ScreenId::MainMenu));
            showGrownUpsCorner(closed);
        });
    }

private:
    // The two questions answer after this layer's handler has returned: the corner is found
    // again as the top overlay rather than kept in the callbacks.
    static GrownUpsCorner* onTop() {
        return dynamic_cast<GrownUpsCorner*>(eng::Director::instance().getTopOverlay());
    }
    static void askToStartAgain() {
        // TRANSLATORS: question in a dialog, three lines of 560 pixels at 34; %s is the amount
        // of money ("$0", "0 €").
        showGameDialog(format(tr("Start the game again?\nThe balance goes back to %s\nand the PIN to 0000."),
                              money::amount(0)),
                       // TRANSLATORS: the dialog's two answers, 240 pixels each at 34.
                       {trc("dialog", "Start again"), tr("Keep playing")}, 1, 1, [](int answer) {
                           if (answer == 0) askAgain();
                       });
    }
    static void askAgain() {
        // TRANSLATORS: second question before the game starts again, and its two answers.
        showGameDialog(tr("Are you sure?\nThis cannot be undone."),
                       {tr("Yes, start again"), trc("dialog", "No")}, 1, 1, [](int answer) {
                           if (answer != 0) return;
                           startAgain();
                           if (GrownUpsCorner* corner = onTop(); corner && corner->done_)
                               // TRANSLATORS: in the corner once the game was started again; 600 pixels
                               // at 30.
                               corner->done_->setString(tr("The game starts again from the beginning."));
                       });
    }

    eng::Sprite* readAloud_ = nullptr;
    eng::Sprite* music_ = nullptr;
    eng::Sprite* sound_ = nullptr;
    eng::Sprite* language_ = nullptr;
    eng::Sprite* currency_ = nullptr;
    eng::Label* done_ = nullptr;
    std::function<void()> onClosed_;
};

}  // namespace

eng::Vec2 grownUpsCornerButton(char which) {
    switch (which) {
        case 'R':
            return {384, 820};
        case 'M':
            return {384, 710};
        case 'S':
            return {384, 600};
        case 'A':
            return {384, 470};
        case 'L':  // the language and the money, side by side under the small print
            return {214, 104};
        case '$':
            return {554, 104};
        default:
            return {384, 350};
    }
}

void showGrownUpsCorner(std::function<void()> onClosed) {
    if (GrownUpsCorner* corner = GrownUpsCorner::create(std::move(onClosed))) corner->show();
}

void chooseLanguage(int index, const std::string& code) {
    lang::set(index, code, true);
    if (GrownUpsCorner* corner = dynamic_cast<GrownUpsCorner*>(eng::Director::instance().getTopOverlay()))
        corner->remake();
}

void startAgain() {
    eng::Store::Transaction all(store());  // one change: nothing in between is ever saved
    storeInt(keys::Current_Balence, 0);
    storeBool(keys::password_reset, false);
    for (int i = 1; i <= 4; ++i) {
        storeInt(indexedKey(keys::Pssword_fmt, i).c_str(), 0);
        storeBool(indexedKey(keys::Pssword_bool_fmt, i).c_str(), false);
    }
}

// --- the gear --------------------------------------------------------------------------------

GrownUpsGear* GrownUpsGear::create(std::function<void()> onCornerClosed) {
    auto* g = new GrownUpsGear();
    g->onCornerClosed_ = std::move(onCornerClosed);
    if (!g->init()) {
        g->release();
        return nullptr;
    }
    g->autorelease();
    return g;
}

bool GrownUpsGear::init() {
    gear_ = addSprite(this, "grownups_gear.png", at(kX, kY));
    if (!gear_) return false;

    // The hint: a small orange label under the gear, shown for a moment after a tap.
    auto* hint = eng::Sprite::create("corner_hint.png");
    if (!hint) return false;
    hint->setPosition(at(kX - 210, kY - 62));
    hint->setScale(designScale());
    hint->setVisible(false);
    addChild(hint, 0);
    hint_ = hint;

    auto* touches = eng::EventListenerTouchAllAtOnce::create();
    touches->onTouchesBegan = [this](const eng::TouchBatch& t, eng::Event*) { touchesBegan(t); };
    touches->onTouchesMoved = [this](const eng::TouchBatch& t, eng::Event*) { touchesMoved(t); };
    touches->onTouchesEnded = [this](const eng::TouchBatch& t, eng::Event*) { touchesEnded(t); };
    touches->onTouchesCancelled = [this](const eng::TouchBatch& t, eng::Event*) { touchesEnded(t); };
    eng::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(touches, this);
    return true;
}

bool GrownUpsGear::onGear(const eng::TouchBatch& touches) const {
    if (touches.empty()) return false;
    // The gear and the free corner around it: 100 x 100 to the screen's edges, clear of the title.
    const eng::Rect corner(designX(kX - 60), designY(kY - 60), designX(768 - (kX - 60)),
                           designY(1024 - (kY - 60)));
    return corner.containsPoint(convertToNodeSpace(touches.back()->getLocation()));
}

void GrownUpsGear::touchesBegan(const eng::TouchBatch& touches) {
    if (!onGear(touches)) return;
    holding_ = true;
    scheduleOnce("grownups_hold", kHoldSeconds, [this] { held(); });
}

void GrownUpsGear::touchesMoved(const eng::TouchBatch& touches) {
    if (!holding_ || onGear(touches)) return;
    holding_ = false;  // slid off the gear: no hold
    unschedule("grownups_hold");
}

void GrownUpsGear::touchesEnded(const eng::TouchBatch&) {
    if (!holding_) return;
    holding_ = false;
    unschedule("grownups_hold");
    showHint();
}

void GrownUpsGear::showHint() {
    // Its text is drawn the first time it shows (not in the menu's first frame).
    if (!hintText_) {
        // TRANSLATORS: hint under the settings gear of the main menu; 430 pixels at 28.
        const std::string words = tr("Grown-ups: hold for 2 seconds");
        if (auto* text = eng::Label::createWithSystemFont(words, kGameFont, 28)) {
            const eng::Size cs = hint_->getContentSize();
            text->setAlignment(eng::TextHAlignment::Center, eng::TextVAlignment::Center);
            text->setPosition({cs.width / 2, cs.height / 2 + 3});
            text->setMaxWidth(cs.width - 30);
            hint_->addChild(text, 1);
            hintText_ = true;
        }
    }
    hint_->stopAllActions();
    hint_->runAction(eng::Sequence::create(
        {eng::Show::create(), eng::DelayTime::create(kHintSeconds), eng::Hide::create()}));
}

void GrownUpsGear::held() {
    holding_ = false;
    hint_->stopAllActions();
    hint_->setVisible(false);
    const eng::Director& director = eng::Director::instance();
    // The menu is being left, or a dialog (the quit question) came up during the hold.
    if (director.isInTransition() || director.getTopOverlay()) return;
    std::function<void()> closed = onCornerClosed_;
    showGrownUpGate([closed] { showGrownUpsCorner(closed); });
}

}  // namespace tavrin
