// SPDX-License-Identifier: MIT
#include "GameDialog.h"

#include <algorithm>

#include "OverlayLayer.h"
#include "ReadAloud.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/sprite.h"

namespace tavrin {

namespace {

// Builds a modal question card and returns the chosen answer's index through a callback.
// showGameDialog moves the request to the main thread, where the factory fills the fields, init
// lays out the card, and show puts it up. Buttons, Return and Back all end in answer, which closes
// the dialog and then runs the callback. The panel height, message and buttons all derive from the
// number of answers, so the card stays centred on the design screen.
constexpr float kCentreX = 384, kCentreY = 512;
constexpr float kMessageArea = 240, kButtonStep = 112, kPanelHeight = 520;
constexpr float kMessageRoom = 160;  // the message's height at most, centred 100 under the top
constexpr const char* kButtons[] = {"overlay_button.png", "overlay_button_2.png", "overlay_button_3.png"};

// Design y of the card's upper edge: with 3 answers the card is 240 + 336 = 576 high, so its top
// is 512 + 288 = 800.
float panelTop(int count) { return kCentreY + (kMessageArea + kButtonStep * float(count)) / 2; }

class GameDialog : public OverlayLayer {
public:
    static GameDialog* create(std::string message, std::vector<std::string> answers, int returnAnswer,
                              int backAnswer, std::function<void(int)> onAnswer) {
        auto* d = new GameDialog();
        d->message_ = std::move(message);
        d->answers_ = std::move(answers);
        // kButtons holds three pictures and init indexes it by answer, so further answers are
        // dropped here.
        if (d->answers_.size() > 3) d->answers_.resize(3);
        d->returnAnswer_ = returnAnswer;
        d->backAnswer_ = backAnswer;
        d->onAnswer_ = std::move(onAnswer);
        // The fields must be set before this call, since init reads the message and the answers.
        if (!d->init()) {
            d->release();
            return nullptr;
        }
        d->autorelease();
        return d;
    }

    void pressReturn() override { answer(returnAnswer_); }

protected:
    bool init() override {
        if (!OverlayLayer::init()) return false;
        const int n = int(answers_.size());
        std::string line = message_;
        // Only this copy is flattened, for the log and the phrase lookup; the label keeps its line
        // breaks.
        std::replace(line.begin(), line.end(), '\n', ' ');
        eng::log("dialog: %s", line.c_str());
        eng::Sprite* panel = addPicture("overlay_panel.png", {kCentreX, kCentreY});
        if (!panel) return false;
        panel->setScaleY((kMessageArea + kButtonStep * float(n)) / kPanelHeight);
        // The message keeps above the first answer (its top 174 under the panel's).
        if (eng::Label* text = addText(message_, 40, {kCentreX, panelTop(n) - 100}))
            text->setMaxHeight(kMessageRoom);
        if (readAloud::Phrase words = readAloud::forMessage(line); !words.empty()) readAloud::say(words);
        for (int i = 0; i < n; ++i)
            addButton(kButtons[i], answers_[size_t(i)], gameDialogButton(i, n), [this, i] { answer(i); });
        return true;
    }
    void onBack() override { answer(backAnswer_); }

private:
    void answer(int index) {
        // An index of -1, or one past the answers kept, leaves the dialog open.
        if (index < 0 || index >= int(answers_.size())) return;
        eng::log("dialog answer: %s", answers_[size_t(index)].c_str());
        // The closure holds its own copy of the callback, so it needs nothing from the dialog once
        // that has closed.
        close([fn = onAnswer_, index] {
            if (fn) fn(index);
        });
    }

    std::string message_;
    std::vector<std::string> answers_;
    int returnAnswer_ = -1, backAnswer_ = -1;
    std::function<void(int)> onAnswer_;
};

}  // namespace

eng::Vec2 gameDialogButton(int index, int count) {
    // The last button's centre stays 132 above the card's bottom for any count.
    return {kCentreX, panelTop(count) - 220 - kButtonStep * float(index)};
}

void showGameDialog(std::string message, std::vector<std::string> answers, int returnAnswer, int backAnswer,
                    std::function<void(int)> onAnswer) {
    eng::Director& director = eng::Director::instance();
    if (!director.isMainThread()) {
        // mutable lets the queued call move the captured strings and callback onwards.
        director.performInMainThread([m = std::move(message), a = std::move(answers), returnAnswer,
                                      backAnswer, fn = std::move(onAnswer)]() mutable {
            showGameDialog(std::move(m), std::move(a), returnAnswer, backAnswer, std::move(fn));
        });
        return;
    }
    if (GameDialog* d = GameDialog::create(std::move(message), std::move(answers), returnAnswer, backAnswer,
                                           std::move(onAnswer)))
        d->show();
}

}  // namespace tavrin
