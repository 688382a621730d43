// SPDX-License-Identifier: MIT
#include "GrownUpGate.h"

#include <random>
#include <string>
#include <utility>

#include "Language.h"
#include "OverlayLayer.h"
#include "ReadAloud.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/log.h"

namespace tavrin {

namespace {

constexpr int kLowest = 6, kHighest = 9;  // a child of 5 to 8 cannot know or guess these
constexpr size_t kMaxDigits = 3;

/// The gate's own random numbers: the game's seeded sequence (shop prices) is left alone.
std::pair<int, int> nextQuestion() {
    static std::mt19937 rng{std::random_device{}()};
    static std::pair<int, int> last{0, 0};
    std::uniform_int_distribution<int> pick(kLowest, kHighest);
    std::pair<int, int> q;
    do q = {pick(rng), pick(rng)};
    while (q == last);  // a new one each time
    last = q;
    return q;
}

class GrownUpGate : public OverlayLayer {
public:
    static GrownUpGate* create(std::function<void()> onPassed, std::function<void()> onFailed) {
        auto* g = new GrownUpGate();
        g->onPassed_ = std::move(onPassed);
        g->onFailed_ = std::move(onFailed);
        if (!g->init()) {
            g->release();
            return nullptr;
        }
        g->autorelease();
        return g;
    }

    void insertText(const std::string& utf8) override {
        for (char c : utf8)
            if (c >= '0' && c <= '9') digit(c);
    }
    void deleteBackward() override {
        if (!typed_.empty()) typed_.pop_back();
        refresh();
    }
    void pressReturn() override { ok(); }

protected:
    bool init() override {
        if (!OverlayLayer::init()) return false;
        const auto [a, b] = nextQuestion();
        answer_ = std::to_string(a * b);
        eng::log("grown-ups' gate: %d x %d", a, b);
        if (!addPicture("gate_panel.png", {384, 512})) return false;
        // TRANSLATORS: over the multiplication that keeps children out of the settings; 560 px at 48.
        addText(tr("Ask a grown-up:"), 48, {384, 895});
        readAloud::say({"ask_grown_up"});
        addText(std::to_string(a) + " \u00d7 " + std::to_string(b) + " = ?", 64, {384, 810});
        addPicture("gate_answer.png", {384, 705});
        typedLabel_ = addText("", 64, {384, 708});
        for (char key : std::string("1234567890"))
            addButton("gate_key.png", std::string(1, key), grownUpGateButton(key),
                      [this, key] { digit(key); });
        addButton("gate_key_delete.png", "", grownUpGateButton('D'), [this] { deleteBackward(); });
        // TRANSLATORS: small key of the grown-ups' gate, about 90 pixels at 40.
        addButton("gate_key_ok.png", trc("key", "OK"), grownUpGateButton('K'), [this] { ok(); });
        // TRANSLATORS: button of the grown-ups' gate; 260 pixels at 40.
        addButton("gate_cancel.png", tr("Cancel"), grownUpGateButton('C'), [this] { fail(); });
        return true;
    }
    void onBack() override { fail(); }

private:
    void digit(char c) {
        if (typed_.size() < kMaxDigits) typed_ += c;
        refresh();
    }
    void refresh() {
        if (typedLabel_) typedLabel_->setString(typed_);
    }
    void ok() {
        if (typed_.empty()) return;  // nothing typed yet: not an answer
        if (typed_ == answer_) {
            eng::log("grown-ups' gate: passed");
            close(onPassed_);
        } else {
            fail();
        }
    }
    void fail() {
        eng::log("grown-ups' gate: not passed");
        close(onFailed_);
    }

    std::string answer_, typed_;
    eng::Label* typedLabel_ = nullptr;
    std::function<void()> onPassed_, onFailed_;
};

}  // namespace

eng::Vec2 grownUpGateButton(char key) {
    constexpr float column[] = {234, 384, 534}, row[] = {590, 478, 366, 254};
    if (key >= '1' && key <= '9') return {column[(key - '1') % 3], row[(key - '1') / 3]};
    switch (key) {
        case '0':
            return {column[1], row[3]};
        case 'D':
            return {column[0], row[3]};
        case 'K':
            return {column[2], row[3]};
        default:
            return {384, 138};
    }
}

void showGrownUpGate(std::function<void()> onPassed, std::function<void()> onFailed) {
    eng::Director& director = eng::Director::instance();
    if (!director.isMainThread()) {
        director.performInMainThread([p = std::move(onPassed), f = std::move(onFailed)]() mutable {
            showGrownUpGate(std::move(p), std::move(f));
        });
        return;
    }
    if (GrownUpGate* gate = GrownUpGate::create(onPassed, onFailed))
        gate->show();
    else if (onFailed)
        onFailed();  // the gate cannot be drawn: nothing opens
}

}  // namespace tavrin
