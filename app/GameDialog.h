// SPDX-License-Identifier: MIT
// A question over the running game, drawn by the game: a card with the message and one big
// button per answer, top to bottom, over the darkened game (like a phone's dialog: the game
// runs and draws on under it, and taps, keys and typing go only to the dialog).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/math.h"

namespace tavrin {

/// Shows the dialog. Return answers `returnAnswer`, Back (Escape) answers `backAnswer` (-1:
/// the key does nothing). `onAnswer(index)` runs once, on the main thread, after the dialog
/// has gone. `message` may hold a '\n'; at most three answers fit.
void showGameDialog(std::string message, std::vector<std::string> answers, int returnAnswer, int backAnswer,
                    std::function<void(int)> onAnswer);

/// Design point of the centre of answer button `index` of a dialog with `count` answers.
/// Count 2: y 524 and 412; count 3: y 580, 468 and 356; always x 384.
eng::Vec2 gameDialogButton(int index, int count);

}  // namespace tavrin
