// SPDX-License-Identifier: MIT
// Level 3, the cash machine: insert the card, type the PIN on the machine's keypad, choose
// balance inquiry, cash withdrawal, mini statement or PIN change, take back the card, the
// notes and the receipt, then answer whether to make another transaction. Every note paid
// out adds 100 to the stored balance. Once cash was taken and the balance is above 2000, a
// notice leads to the shop.
#pragma once
#include "app/ReadAloud.h"
#include "app/ScreenFrame.h"
#include "app/Taps.h"
#include "engine/event.h"

namespace eng {
class Action;
class Label;
class Sprite;
}  // namespace eng

class level_3 : public ScreenLayer {
public:
    static level_3* create() { return createScreen<level_3>(); }
    static eng::Scene* createScene() { return createScreenScene<level_3>(); }
    bool init() override;

    void onTouchesBegan(const eng::TouchBatch& touches, eng::Event* event);
    void onTouchesMoved(const eng::TouchBatch& touches, eng::Event* event);
    void onTouchesEnded(const eng::TouchBatch& touches, eng::Event* event);

    /// Inserts the card when it is out, ejects it when it is in.
    void scale_Card();
    /// One step of the pointing arrow; calls itself again when the step ends.
    void arrow_animation();
    /// Prints the receipt.
    void recipat_action();
    /// Follow-up of a balance inquiry or mini statement: result on the display, card out.
    void recipat_function();
    /// After each note: 100 more in the store, then the next note or the unlock.
    void doller_Count();
    /// Brings out note `notesLeft`.
    void doller_animation();
    /// Opens the notice overlay (closes it if open).
    void layer_open();
    void amount_SOund();
    /// Reads aloud what has come up on the display since the last frame.
    void update(double dt) override;

    enum Transaction : int {
        NoTransaction = 0,
        BalanceInquiry = 1,
        WithdrawCash = 2,
        MiniStatement = 3,
        PinChange = 4
    };

private:
    void touchesBackOn() override;
    void noticeTap(eng::Vec2 p);
    void machineTap(eng::Vec2 p);
    void keyTap(int key);
    void amountTap(int index);
    void takeNotes();
    void cardAction();
    void receiptAction();
    void openKeypad();
    void comparePin();
    void showWrongPin();
    void resetTopLabels();
    void pinAccepted();
    void hideDigits();
    void watchDisplay();
    void startClearPulse();
    /// Ends the CLEAR key's pulse; true when it was pulsing (a wrong PIN was shown).
    bool stopClearPulse();
    /// After a PIN change: the new PIN on the display and said, then the question.
    void showNewPin();

    eng::Vec2 arrowPath[7];  // 1..6
    eng::EventListenerTouchAllAtOnce* touchListener;
    eng::Sprite* machineSprite;
    eng::Sprite* cardOutside;
    eng::Sprite* cardInSlot;
    eng::Sprite* cardPartSprite;
    eng::Sprite* arrowSprite;
    eng::Sprite* keypadBoard;
    eng::Sprite* keySprites[17];  // 1..16
    eng::Sprite* receiptSheet;
    eng::Sprite* receiptStrip;
    eng::Sprite* receiptPartSprite;
    eng::Sprite* noteSprites[21];  // 1..20
    eng::Label* balanceTitleLabel;
    eng::Label* balanceValueLabel;
    eng::Label* pinDigitLabels[5];  // 1..4
    eng::Label* enterPinLabel;
    eng::Label* pressEnterLabel;
    eng::Label* pleaseWaitLabel;
    eng::Label* menuLabels[5];     // 0 title, 1..4 options
    eng::Label* anotherLabels[5];  // 1..4
    eng::Label* resultLabels[5];   // 1..4
    eng::Label* amountLabels[6];   // 0 title, 1..4 amounts, 5 cash prompt
    eng::Label* newPinLabel;       // "Type your new PIN" during a PIN change
    eng::Label* newPinDoneLabel;   // "Your new PIN is ..." after it
    eng::Layer* keypadLayer;
    eng::Layer* noticeLayer;
    eng::Sprite* noticeShade;
    eng::Sprite* noticePanel;
    eng::Sprite* okButton;
    eng::Sprite* cancelButton;
    eng::Sprite* noticeText;
    eng::Sprite* homeButton;
    bool cardInserted;
    bool pinComplete;
    bool pinMatches;
    bool noticeOpen;
    bool cashTaken;
    int32_t arrowStep;
    int32_t pinDigits[5];  // 1..4
    int32_t transaction;
    int32_t notesLeft;
    /// "Please Wait" for `seconds`: said once a visit, before a wait of kLongWait or more.
    void pleaseWait(double seconds);
    static constexpr double kLongWait = 3.0;
    double pleaseWaitSeconds;
    readAloud::ShownWatch displayWatch;  // display texts said as they come up
    taps::KeptTaps keptTaps;             // keypad taps made during a lock
    eng::Action* clearPulse;             // the CLEAR key's pulse while it runs
};
