// SPDX-License-Identifier: MIT
#include "GrownUpGate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <utility>

#include "Language.h"
#include "OverlayLayer.h"
#include "ReadAloud.h"
#include "ScreenFrame.h"
#include "StoreKeys.h"
#include "engine/director.h"
#include "engine/engine.h"
#include "engine/label.h"
#include "engine/log.h"

namespace tavrin {

namespace {

// A child of 5 to 8 cannot know or guess these.
constexpr int kFirstLowest = 12, kFirstHighest = 19, kSecondLowest = 3, kSecondHighest = 9;
constexpr size_t kMaxDigits = 4;
constexpr int kWrongAnswers = 3;       // in a row: then the gate closes
constexpr double kClosedSeconds = 60;  // of game time

// --- closed after wrong answers --------------------------------------------------------------

// Kept by the engine: a new engine (a launch, a test) starts from the store again.
struct Closing {
    double until = -1;  // game time the gate opens again
    bool read = false;  // the store's time left has been read
};

Closing& closing() {
    return *eng::Engine::current().keep<Closing>([] { return new Closing; }, [](Closing* c) { delete c; });
}

double now() { return eng::Director::instance().getTotalTime(); }

double closedFor() {
    Closing& c = closing();
    if (!c.read) {
        // A launch after the gate closed: what was left then.
        c.read = true;
        const float left = store().getFloatForKey(keys::gateClosedFor);
        if (left > 0) c.until = now() + std::min<double>(left, kClosedSeconds);
    }
    return std::max(0.0, c.until - now());
}

/// Saves how long the gate stays closed yet (nothing when that is saved already).
void saveClosedFor(double left) {
    const float value = float(std::ceil(left));
    if (store().getFloatForKey(keys::gateClosedFor) != value) storeFloat(keys::gateClosedFor, value);
}

void answeredWrong() {
    const int wrong = store().getIntegerForKey(keys::gateWrongAnswers) + 1;
    eng::Store::Transaction t(store());
    if (wrong < kWrongAnswers) {
        storeInt(keys::gateWrongAnswers, wrong);
        return;
    }
    eng::log("grown-ups' gate: closed for %d s", int(kClosedSeconds));
    closing() = {now() + kClosedSeconds, true};
    storeInt(keys::gateWrongAnswers, 0);
    saveClosedFor(kClosedSeconds);
}

void answeredRight() {
    if (store().getIntegerForKey(keys::gateWrongAnswers) != 0) storeInt(keys::gateWrongAnswers, 0);
}

std::string tryAgainText(double left) {
    const int s = std::max(1, int(std::ceil(left)));
    char text[160];
    // TRANSLATORS: on the grown-ups' gate in place of the question while it stays closed after
    // three wrong answers; %d counts down the seconds. 780 px at 45.
    std::snprintf(text, sizeof text, lang::trn("Try again in %d second", "Try again in %d seconds", s), s);
    return text;
}

/// The gate's own random numbers: the game's seeded sequence (shop prices) is left alone.
std::pair<int, int> nextQuestion() {
    static std::mt19937 rng{std::random_device{}()};
    static std::pair<int, int> last{0, 0};
    std::uniform_int_distribution<int> first(kFirstLowest, kFirstHighest),
        second(kSecondLowest, kSecondHighest);
    std::pair<int, int> q;
    do q = {first(rng), second(rng)};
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
        if (!addPicture("gate_panel.png", {384, 512})) return false;
        // TRANSLATORS: over the multiplication that keeps children out of the settings; 560 px at 48.
        addText(tr("Ask a grown-up:"), 48, {384, 895});
        readAloud::say({"ask_grown_up"});
        questionLabel_ = addText("", 64, {384, 810});
        if (const double left = closedFor(); left > 0) {
            closedText(left);
            saveClosedFor(left);  // a new launch keeps what is left
            scheduleUpdate();
        } else {
            ask();
        }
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
    void update(double) override { tickClosed(); }

private:
    void ask() {
        const auto [a, b] = nextQuestion();
        answer_ = std::to_string(a * b);
        eng::log("grown-ups' gate: %d x %d", a, b);
        if (questionLabel_) {
            questionLabel_->setString(std::to_string(a) + " \u00d7 " + std::to_string(b) + " = ?");
            questionLabel_->setScale(1);
        }
        if (store().getFloatForKey(keys::gateClosedFor) != 0) storeFloat(keys::gateClosedFor, 0);
    }
    void closedText(double left) {
        shownLeft_ = std::max(1, int(std::ceil(left)));
        if (questionLabel_) {
            questionLabel_->setString(tryAgainText(left));
            questionLabel_->setScale(0.7f);  // a longer line than a question: it fits the card
        }
    }
    /// While closed: the seconds count down, then the question comes.
    void tickClosed() {
        const double left = closedFor();
        if (left > 0) {
            if (int(std::ceil(left)) != shownLeft_) closedText(left);
            return;
        }
        unscheduleUpdate();
        ask();
    }
    bool closed() const { return answer_.empty(); }
    void digit(char c) {
        if (closed()) return;
        if (typed_.size() < kMaxDigits) typed_ += c;
        refresh();
    }
    void refresh() {
        if (typedLabel_) typedLabel_->setString(typed_);
    }
    void ok() {
        if (typed_.empty() || closed()) return;  // nothing typed yet: not an answer
        if (typed_ == answer_) {
            eng::log("grown-ups' gate: passed");
            answeredRight();
            close(onPassed_);
        } else {
            answeredWrong();
            fail();
        }
    }
    void fail() {
        eng::log("grown-ups' gate: not passed");
        if (const double left = closedFor(); left > 0) saveClosedFor(left);
        close(onFailed_);
    }

    std::string answer_, typed_;  // no answer: closed
    eng::Label* typedLabel_ = nullptr;
    eng::Label* questionLabel_ = nullptr;
    int shownLeft_ = 0;
    std::function<void()> onPassed_, onFailed_;
};

}  // namespace

double grownUpGateClosedFor() { return closedFor(); }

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
