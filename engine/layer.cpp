// SPDX-License-Identifier: MIT
#include "layer.h"

#include "director.h"
#include "event.h"

namespace eng {

// Builds the two full-view node types and gives layers an optional key-release listener. Both init
// methods read the visible size once, and the listener made in setKeypadEnabled forwards to the
// virtual onKeyReleased until it is switched off or cleanup runs.
Layer* Layer::create() { return makeAutoreleased<Layer>(); }

bool Layer::init() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::instance().getVisibleSize());
    return true;
}

void Layer::setKeypadEnabled(bool enabled) {
    auto& dispatcher = Director::instance().getEventDispatcher();
    // The pointer doubles as the on/off state. Without this exit, enabling twice would register a
    // second listener and lose track of the first.
    if (enabled == (keyboardListener_ != nullptr)) return;
    if (enabled) {
        keyboardListener_ = EventListenerKeyboard::create();
        keyboardListener_->onKeyReleased = [this](int key, Event*) { onKeyReleased(key); };
        dispatcher.addEventListenerWithSceneGraphPriority(keyboardListener_, this);
    } else {
        dispatcher.removeEventListener(keyboardListener_);
        keyboardListener_ = nullptr;
    }
}

void Layer::cleanup() {
    keyboardListener_ = nullptr;  // the dispatcher drops it with the node's listeners
    Node::cleanup();
}

Scene* Scene::create() { return makeAutoreleased<Scene>(); }

bool Scene::init() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 1.0f});
    setContentSize(Director::instance().getVisibleSize());
    return true;
}

}  // namespace eng
