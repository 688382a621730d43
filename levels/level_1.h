// SPDX-License-Identifier: MIT
// Level 1, the card set-up: a name on the card (name page), then a four-digit PIN chosen on
// a keypad (PIN page). The pages sit side by side and slide; the PIN goes to the store.
#pragma once
#include <string>

#include "app/ScreenFrame.h"
#include "app/Taps.h"
#include "engine/event.h"
#include "engine/textbox.h"

namespace eng {
class Label;
class Sprite;
}  // namespace eng

class level_1 : public ScreenLayer, public eng::TextBoxDelegate {
public:
    static level_1* create() { return createScreen<level_1>(); }
    static eng::Scene* createScene() { return createScreenScene<level_1>(); }
    bool init() override;

    void onTouchesBegan(const eng::TouchBatch& touches, eng::Event* event);
    void onTouchesMoved(const eng::TouchBatch& touches, eng::Event* event);
    void onTouchesEnded(const eng::TouchBatch& touches, eng::Event* event);

    /// Brings the PIN page in line with the store: shows the stored PIN when one was
    /// completed, otherwise drops the filled-place flags of a partial entry.
    void password_chack();

    // The name box reports here.
    void editBoxEditingDidBegin(eng::TextBox* box) override;
    void editBoxEditingDidEnd(eng::TextBox* box) override;
    void editBoxTextChanged(eng::TextBox* box, const std::string& text) override;
    void editBoxReturn(eng::TextBox* box) override;

    enum Page : int { NamePage = 0, PinPage = 1 };

private:
    void touchesBackOn() override;
    void keyPressed(int key);
    void digitEntry(int digit);
    void completionCheck();
    /// The four digits typed / stored, as text.
    std::string pinText() const;
    std::string shownPin() const;
    void clearEntry();
    void back();
    void next();
    void showDigit(int place, int digit);

    eng::Sprite* backgroundSprite;
    eng::Sprite* backButton;
    eng::Sprite* nextButton;
    eng::Layer* namePage;
    eng::Layer* pinPage;
    eng::Sprite* nameTitle;
    eng::Sprite* cardSprite;
    eng::TextBox* nameBox;
    eng::Sprite* pinTitle;
    eng::Sprite* keypadBoard;
    eng::Sprite* keySprites[17];    // 1..16
    eng::Label* pinDigitLabels[5];  // 1..4
    bool entryComplete;
    int currentPage;
    int pinDigits[5];         // 1..4
    taps::KeptTaps keptTaps;  // keypad taps made during a lock
};
