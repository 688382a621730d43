// SPDX-License-Identifier: MIT
// Taps as a child makes them: keypad taps kept through a lock, an answer to a tap that the game
// does not take at that moment, and hit areas of a finger's size.
#pragma once
#include <deque>
#include <map>

#include "engine/math.h"

namespace eng {
class Node;
}

namespace taps {

/// A second tap on the same key sooner than this after the first is a bounce (seconds).
constexpr double kBounce = 0.25;
/// The least width and height of a hit area (design units).
constexpr float kMinTarget = 44;

/// Keypad taps that come while the keypad is locked: kept in order and handed out one at a time
/// as the lock ends. A tap on the key tapped last, sooner than kBounce after it, is dropped.
class KeptTaps {
public:
    /// A tap on `key` at `now` (seconds) taken at once.
    void taken(int key, double now);
    /// A tap on `key` at `now` while locked; false when it was dropped as a bounce.
    bool keep(int key, double now);
    /// The oldest kept key, removed; -1 when none is kept.
    int next();
    /// Drops every kept tap (the screen they were aimed at has changed).
    void clear() { kept_.clear(); }
    bool empty() const { return kept_.empty(); }

private:
    std::deque<int> kept_;
    std::map<int, double> lastTap_;  // key -> time of its last tap that counted
};

/// A tap the game does not take now (the button is still flying in, locked or waiting): a small
/// wiggle of `node` and a soft sound, and nothing else.
void answerIgnored(eng::Node* node);

/// `r` grown about its centre to at least kMinTarget x kMinTarget.
eng::Rect atLeastFingerSize(eng::Rect r);
/// The node's bounding box (in its parent's space) grown to at least kMinTarget square.
eng::Rect hitArea(const eng::Node* node);

}  // namespace taps
