// SPDX-License-Identifier: MIT
// The base of the game's dialogs: a layer over the running game (Director::pushOverlay) that
// darkens it, holds picture buttons with labels, and takes every tap, key and typed text while
// it is up. The game keeps running and drawing under it.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/layer.h"

namespace eng {
class Label;
class Sprite;
}  // namespace eng

namespace tavrin {

class OverlayLayer : public eng::Layer, public eng::TextInputTarget {
public:
    /// Shows the layer over the game. Layers are made and shown on the main thread only.
    void show();
    /// Takes the layer away; `then` runs right after it has gone. Only the first close counts.
    void close(std::function<void()> then);
    bool isClosed() const { return closed_; }

    // Keys: Back (Escape) and Return; typed text and Backspace. Nothing by default.
    void onKeyReleased(int keyCode) override;
    void insertText(const std::string& /*utf8*/) override {}
    void deleteBackward() override {}
    void pressReturn() override {}

protected:
    bool init() override;
    virtual void onBack() {}

    /// A picture at design point `pos`, on the layer.
    eng::Sprite* addPicture(const char* file, eng::Vec2 pos);
    /// A label in the game's font, centred on `pos`, in the dialogs' ink colour.
    eng::Label* addText(const std::string& text, float size, eng::Vec2 pos);
    /// A picture button with an optional label; `onPress` runs when a touch begins on it.
    eng::Sprite* addButton(const char* file, const std::string& label, eng::Vec2 pos,
                           std::function<void()> onPress);

private:
    struct Button {
        eng::Sprite* sprite = nullptr;
        std::function<void()> onPress;
    };
    void touchesBegan(const eng::TouchBatch& touches);

    std::vector<Button> buttons_;
    bool closed_ = false;
};

}  // namespace tavrin
