// SPDX-License-Identifier: MIT
// The grown-ups' corner of the main menu: a small gear in the top right corner. A tap only
// shows "Grown-ups: hold for 2 seconds" for a moment; holding it for 2 s opens the grown-ups'
// gate and then the corner, over the menu: read aloud, music and sound effects on or off
// (saved, effective at once), "Start again" (asks twice) and the version and licence.
#pragma once
#include <functional>
#include <string>

#include "engine/event.h"
#include "engine/node.h"

namespace eng {
class Label;
class Sprite;
}  // namespace eng

namespace tavrin {

class GrownUpsGear : public eng::Node {
public:
    /// `onCornerClosed` runs when the corner has gone (the menu may show a switch changed there).
    static GrownUpsGear* create(std::function<void()> onCornerClosed);

    /// Design point of the gear's centre and its hold time.
    static constexpr float kX = 728, kY = 984;
    static constexpr double kHoldSeconds = 2.0;
    /// How long the hint stays after a tap.
    static constexpr double kHintSeconds = 2.0;

private:
    bool init() override;
    void touchesBegan(const eng::TouchBatch& touches);
    void touchesMoved(const eng::TouchBatch& touches);
    void touchesEnded(const eng::TouchBatch& touches);
    bool onGear(const eng::TouchBatch& touches) const;
    void showHint();
    void held();

    eng::Sprite* gear_ = nullptr;
    eng::Node* hint_ = nullptr;
    bool hintText_ = false;  // its label is made
    bool holding_ = false;
    std::function<void()> onCornerClosed_;
};

/// Opens the corner itself over the running scene (after the gate has been passed).
void showGrownUpsCorner(std::function<void()> onClosed);

/// Design point of a corner button: 'R' read aloud, 'M' music, 'S' sound effects, 'A' start
/// again, 'C' close.
eng::Vec2 grownUpsCornerButton(char which);

/// Switches to the language `index` (lang::all()) and the currency `code`, saved, as the corner's
/// buttons do: an open corner and the menu under it are made again in them.
void chooseLanguage(int index, const std::string& code);

/// Back to the start of the game: balance 0, PIN 0000, no PIN typed on the card. The switches
/// and the review answer stay.
void startAgain();

}  // namespace tavrin
