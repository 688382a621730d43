// SPDX-License-Identifier: MIT
#include "event.h"

#include <algorithm>

#include "director.h"
#include "layer.h"
#include "node.h"

namespace eng {

// Routes touches, keys and typing to the top overlay or, without one, to the running scene, which
// gets no new input during a transition. Touches and keys go to listeners attached to nodes, front
// to back, until one stops the event. Handlers may change the listeners, so a dispatch walks a
// retained snapshot and checks each listener again before calling it. Touch objects live here from
// their start to their end, marked with the overlay or scene they began on.
EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* l = new EventListenerTouchAllAtOnce();
    l->autorelease();
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* l = new EventListenerKeyboard();
    l->autorelease();
    return l;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    // A registered listener is refused, so it belongs to one node at a time and must be removed
    // before it moves to another.
    if (!listener || !node || listener->registered_) return;
    listener->retain();
    listener->node_ = node;
    listener->registered_ = true;
    listener->order_ = ++nextOrder_;
    listeners_.push_back(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    // An unknown listener is ignored, so removing twice does not give the reference back twice.
    if (it == listeners_.end()) return;
    listeners_.erase(it);
    listener->registered_ = false;
    listener->node_ = nullptr;
    // Deferred: the listener may be running its own handler right now.
    listener->autorelease();
}

void EventDispatcher::removeEventListenersForNode(Node* node) {
    // Collected first, because each removal erases from the vector being searched.
    std::vector<EventListener*> gone;
    for (EventListener* l : listeners_)
        if (l->node_ == node) gone.push_back(l);
    for (EventListener* l : gone) removeEventListener(l);
}

void EventDispatcher::clear() {
    std::vector<EventListener*> all;
    all.swap(listeners_);
    for (EventListener* l : all) {
        l->registered_ = false;
        l->node_ = nullptr;
        l->release();
    }
    // Touch handlers hold pointers to these objects, so this must not be called from inside one.
    for (Touch* t : touches_) delete t;
    touches_.clear();
    textTarget_ = nullptr;
}

namespace {
// Nodes of the tree under `root` from front-most to back-most (reverse drawing order).
void collectFrontToBack(Node* n, std::vector<Node*>& out) {
    // Relies on the children being sorted by local z-order: split counts the leading ones below
    // zero, which are drawn before their parent. Children at -1, 0 and 2 come out as 2, 0, the
    // node itself, -1.
    const auto& kids = n->getChildren();
    size_t split = 0;
    while (split < kids.size() && kids[split]->getLocalZOrder() < 0) ++split;
    for (size_t i = kids.size(); i > split; --i) collectFrontToBack(kids[i - 1], out);
    out.push_back(n);
    for (size_t i = split; i > 0; --i) collectFrontToBack(kids[i - 1], out);
}
}  // namespace

std::vector<EventListener*> EventDispatcher::listenersInOrder(Node* root) const {
    std::vector<EventListener*> result;
    if (!root || listeners_.empty()) return result;
    std::vector<Node*> nodes;
    collectFrontToBack(root, nodes);
    for (Node* n : nodes) {
        size_t first = result.size();
        for (EventListener* l : listeners_)
            if (l->node_ == n) result.push_back(l);
        // Sorts just this node's own listeners, in the order they were registered, leaving the
        // front-to-back order of nodes untouched. Listeners on nodes outside the tree are left
        // out.
        std::sort(result.begin() + long(first), result.end(),
                  [](const EventListener* a, const EventListener* b) { return a->order_ < b->order_; });
    }
    return result;
}

void EventDispatcher::deliverTouches(Node* root, TouchPhase phase, const TouchBatch& batch) {
    if (batch.empty() || !root) return;
    // A listener added by a handler is not in this snapshot and misses the current batch.
    std::vector<EventListener*> order = listenersInOrder(root);
    for (EventListener* l : order) l->retain();
    Event event;
    for (EventListener* l : order) {
        if (event.isStopped()) break;
        auto* tl = dynamic_cast<EventListenerTouchAllAtOnce*>(l);
        if (!tl || !tl->registered_ || !tl->isEnabled() || !tl->node_ || !tl->node_->isRunning()) continue;
        auto& handler = phase == TouchPhase::Began   ? tl->onTouchesBegan
                        : phase == TouchPhase::Moved ? tl->onTouchesMoved
                        : phase == TouchPhase::Ended ? tl->onTouchesEnded
                                                     : tl->onTouchesCancelled;
        if (handler) {
            auto fn = handler;  // the listener may drop its handlers while running
            fn(batch, &event);
        }
    }
    for (EventListener* l : order) l->release();
}

void EventDispatcher::dispatchTouches(TouchPhase phase, const std::vector<std::pair<int, Vec2>>& points) {
    Director& d = Director::instance();
    View* view = d.getView();
    // Read once before any handler runs, so the whole batch is sorted by the same owner even if a
    // handler opens or closes an overlay.
    const uint64_t top = d.getTopOverlaySerial();
    TouchBatch batch;        // touches of whoever is on top
    TouchBatch sceneLosing;  // touches of the scene, now under an overlay: cancelled
    TouchBatch gone;         // touches of an overlay that has gone: dropped
    for (auto& [id, px] : points) {
        Vec2 loc = view ? view->viewToDesign(px) : px;
        auto it =
            std::find_if(touches_.begin(), touches_.end(), [id = id](Touch* t) { return t->id_ == id; });
        Touch* t = nullptr;
        if (phase == TouchPhase::Began) {
            if (it != touches_.end()) {  // a lost end: start over
                delete *it;
                touches_.erase(it);
            }
            t = new Touch();
            t->id_ = id;
            // Fixed for the life of the touch: the serial of the overlay it began on, or 0 for the
            // scene.
            t->owner_ = top;
            t->start_ = t->previous_ = t->location_ = loc;
            t->inView_ = px;
            touches_.push_back(t);
        } else {
            if (it == touches_.end()) continue;  // its start was never delivered
            t = *it;
            t->previous_ = t->location_;
            t->location_ = loc;
            t->inView_ = px;
        }
        // With overlay 3 on top, a touch begun on 3 is delivered and one begun on the scene is
        // cancelled. If 3 closes, or overlay 4 opens above it, a touch owned by 3 is dropped
        // without a call.
        if (t->owner_ == top)
            batch.push_back(t);
        else if (t->owner_ == 0)
            sceneLosing.push_back(t);
        else
            gone.push_back(t);
    }
    if (top != 0)
        deliverTouches(d.getTopOverlay(), phase, batch);
    else if (!d.isInTransition())
        deliverTouches(d.getRunningScene(), phase, batch);
    // The scene gets Cancelled whatever the incoming phase, so it can undo a press it will not see
    // end. The batch is empty unless an overlay is up, and an empty one is ignored.
    if (!d.isInTransition()) deliverTouches(d.getRunningScene(), TouchPhase::Cancelled, sceneLosing);
    const bool ends = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
    // Deleted only after the handlers have returned, since they receive bare pointers; a handler
    // must not keep one past the touch's end. After Began or Moved the delivered touches stay.
    // Later points of a deleted touch find no entry and are skipped until a new Began.
    for (const TouchBatch* done : {ends ? &batch : nullptr, &sceneLosing, &gone}) {
        if (!done) continue;
        for (Touch* t : *done) {
            touches_.erase(std::remove(touches_.begin(), touches_.end(), t), touches_.end());
            delete t;
        }
    }
}

void EventDispatcher::dispatchKey(int keyCode, bool pressed) {
    Director& d = Director::instance();
    Node* root = d.getTopOverlay();
    if (!root) {
        if (d.isInTransition()) return;
        root = d.getRunningScene();
    }
    std::vector<EventListener*> order = listenersInOrder(root);
    for (EventListener* l : order) l->retain();
    Event event;
    for (EventListener* l : order) {
        if (event.isStopped()) break;
        auto* kl = dynamic_cast<EventListenerKeyboard*>(l);
        if (!kl || !kl->registered_ || !kl->isEnabled() || !kl->node_ || !kl->node_->isRunning()) continue;
        // Copied, so a handler may replace or clear itself while it runs.
        auto fn = pressed ? kl->onKeyPressed : kl->onKeyReleased;
        if (fn) fn(keyCode, &event);
    }
    for (EventListener* l : order) l->release();
}

namespace {
// Typing goes to the top overlay if it takes text, never past it; else to the focused target.
TextInputTarget* typingTarget(TextInputTarget* focused) {
    Director& d = Director::instance();
    // An overlay that is no TextInputTarget yields null, and the typing is dropped.
    if (Node* overlay = d.getTopOverlay()) return dynamic_cast<TextInputTarget*>(overlay);
    // The focus itself is kept through a transition; only what is typed meanwhile is lost.
    return d.isInTransition() ? nullptr : focused;
}
}  // namespace

void EventDispatcher::dispatchText(const std::string& utf8) {
    if (TextInputTarget* t = typingTarget(textTarget_)) t->insertText(utf8);
}

void EventDispatcher::dispatchTextBackspace() {
    if (TextInputTarget* t = typingTarget(textTarget_)) t->deleteBackward();
}

void EventDispatcher::dispatchTextReturn() {
    if (TextInputTarget* t = typingTarget(textTarget_)) t->pressReturn();
}

}  // namespace eng
