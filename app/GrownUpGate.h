// SPDX-License-Identifier: MIT
// The grown-ups' gate: before anything leaves the game, "Ask a grown-up:" with a
// multiplication (12..19 times 3..9, a new one each time) whose answer is typed on a number pad.
// After 3 wrong answers in a row it stays closed for 60 s of game time (saved, so a new launch
// keeps it closed), showing "Try again in N seconds" in place of the question.
// Shown over the running game like the other dialogs; taps and keys go only to it.
#pragma once
#include <functional>

#include "engine/math.h"

namespace tavrin {

/// Shows the gate over the running scene. Exactly one callback runs, on the main thread, after
/// the gate has gone: `onPassed` for the right answer and OK; `onFailed` for a wrong answer and
/// OK, cancel or the Back key. Return is OK; typed digits and Backspace work like the keys.
void showGrownUpGate(std::function<void()> onPassed, std::function<void()> onFailed = {});

/// Seconds of game time the gate stays closed yet (0: open).
double grownUpGateClosedFor();

/// Design point of a gate button: '0'..'9', 'D' (delete the last digit), 'K' (OK), 'C' (cancel).
/// Keys 1 2 3 / 4 5 6 / 7 8 9 / delete 0 OK in columns x 234, 384, 534 and rows y 590, 478,
/// 366, 254; cancel at (384, 138).
eng::Vec2 grownUpGateButton(char key);

}  // namespace tavrin
