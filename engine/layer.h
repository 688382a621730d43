// SPDX-License-Identifier: MIT
// Layers (full visible area) and scenes (root of a screen, anchored at the top centre).
#pragma once
#include "node.h"

namespace eng {

class EventListenerKeyboard;

/// A full-screen node: content size = the visible area, positioned by its lower-left corner,
/// scaling and rotating about its centre.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;

    /// Switches the Back-key handling on or off: while on, key releases call onKeyReleased.
    void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const { return keyboardListener_ != nullptr; }
    virtual void onKeyReleased(int /*keyCode*/) {}
    void cleanup() override;

private:
    EventListenerKeyboard* keyboardListener_ = nullptr;
};

/// Root of the drawn tree. Anchored at its top centre and positioned as if it had no anchor,
/// so at scale 1 it covers the view and a vertical scale keeps the top edge fixed.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
};

}  // namespace eng
