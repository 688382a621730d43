// SPDX-License-Identifier: MIT
// Touch and keyboard events, listeners attached to nodes, and their dispatch.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "math.h"
#include "ref.h"

namespace eng {

class Node;

/// Key codes as delivered to key listeners.
enum KeyCode : int { KEY_NONE = 0, KEY_BACK = 6, KEY_ENTER = 35, KEY_BACKSPACE = 36 };

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class Touch {
public:
    int getId() const { return id_; }
    /// Design space (origin bottom left).
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    /// View pixels (origin top left), as the platform reported it.
    Vec2 getLocationInView() const { return inView_; }

    // Set by the dispatcher.
    int id_ = 0;
    uint64_t owner_ = 0;  // the overlay it began on (Director::getTopOverlaySerial), 0: the scene
    Vec2 location_, previous_, start_, inView_;
};

class Event {
public:
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

private:
    bool stopped_ = false;
};

class EventListener : public Ref {
public:
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    Node* getNode() const { return node_; }

    // Set by the dispatcher.
    Node* node_ = nullptr;
    bool registered_ = false;
    uint64_t order_ = 0;

private:
    bool enabled_ = true;
};

using TouchBatch = std::vector<Touch*>;

/// Receives every phase with the whole batch of touches of that phase.
class EventListenerTouchAllAtOnce : public EventListener {
public:
    static EventListenerTouchAllAtOnce* create();
    std::function<void(const TouchBatch&, Event*)> onTouchesBegan, onTouchesMoved, onTouchesEnded,
        onTouchesCancelled;
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    std::function<void(int keyCode, Event*)> onKeyPressed, onKeyReleased;
};

/// A target for typed text (the text box being edited).
class TextInputTarget {
public:
    virtual ~TextInputTarget() = default;
    virtual void insertText(const std::string& utf8) = 0;
    virtual void deleteBackward() = 0;
    virtual void pressReturn() = 0;
};

/// Delivers events to listeners of nodes in the running scene, front-most node first.
/// Nothing is delivered to the scene while a scene transition runs. While an overlay is up
/// (Director::pushOverlay), everything goes to the top overlay instead; a touch that began
/// elsewhere ends there as cancelled at its next phase.
class EventDispatcher {
public:
    /// The dispatcher retains the listener until it is removed or its node is destroyed.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForNode(Node* node);
    size_t listenerCount() const { return listeners_.size(); }

    /// Touch points in view pixels; converted through the view to design space.
    void dispatchTouches(TouchPhase phase, const std::vector<std::pair<int, Vec2>>& idAndViewPoint);
    void dispatchKey(int keyCode, bool pressed);

    /// Text typing goes to the focused text input target, if any.
    void setTextInputTarget(TextInputTarget* t) { textTarget_ = t; }
    TextInputTarget* getTextInputTarget() const { return textTarget_; }
    void dispatchText(const std::string& utf8);
    void dispatchTextBackspace();
    void dispatchTextReturn();

    /// Drops every listener and touch (used when the engine is reset).
    void clear();

private:
    std::vector<EventListener*> listenersInOrder(Node* root) const;
    void deliverTouches(Node* root, TouchPhase phase, const TouchBatch& batch);
    std::vector<EventListener*> listeners_;
    uint64_t nextOrder_ = 0;
    std::vector<Touch*> touches_;  // live touches by id
    TextInputTarget* textTarget_ = nullptr;
};

}  // namespace eng
