// SPDX-License-Identifier: MIT
#include "node.h"

#include <algorithm>
#include <cmath>

#include "action.h"
#include "director.h"
#include "layer.h"

namespace eng {

namespace {
// Maintains a tree of retained nodes and derives drawing order, transforms and lifecycle calls
// from it. Adding a child stamps it from this shared counter, and the list is sorted only when it
// is next read in order. Enter, exit, cleanup and visit pass down the tree, while world transforms
// are gathered by walking up it. Actions, timers and listeners live in the director's managers, so
// cleanup and the destructor must withdraw the node there.
uint64_t gArrival = 0;

// Exact sine and cosine for multiples of 90 degrees, so turned boxes stay exact.
void sinCosDegrees(float deg, float& s, float& c) {
    double r = std::fmod(double(deg), 360.0);
    // fmod keeps the sign, so -90 becomes 270 here and still reaches an exact case below.
    if (r < 0) r += 360.0;
    if (r == 0) {
        s = 0;
        c = 1;
        return;
    }
    if (r == 90) {
        s = 1;
        c = 0;
        return;
    }
    if (r == 180) {
        s = 0;
        c = -1;
        return;
    }
    if (r == 270) {
        s = -1;
        c = 0;
        return;
    }
    double rad = r * M_PI / 180.0;
    s = float(std::sin(rad));
    c = float(std::cos(rad));
}
}  // namespace

Node* Node::create() { return makeAutoreleased<Node>(); }

Node::~Node() {
    Director& d = Director::instance();
    d.getActionManager().removeAllActionsFromTarget(this);
    d.getScheduler().unscheduleAll(this);
    d.getEventDispatcher().removeEventListenersForNode(this);
    for (Node* c : children_) {
        // A child retained elsewhere outlives this node and must not keep a pointer to it.
        c->parent_ = nullptr;
        c->release();
    }
    children_.clear();
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child || child == this) return;
    assert(child->parent_ == nullptr && "node already has a parent");
    // With NDEBUG the assert is gone, and this check alone keeps a node out of two child lists.
    if (child->parent_) return;
    child->retain();
    child->parent_ = this;
    child->localZ_ = localZOrder;
    // -1 stands for no tag given, so one set earlier with setTag survives.
    if (tag != -1) child->tag_ = tag;
    child->arrival_ = ++gArrival;
    children_.push_back(child);
    childrenDirty_ = true;
    // Under a parent that is not running, the child waits for the parent's own onEnter.
    if (running_) child->onEnter();
}

void Node::detach(Node* child, bool doCleanup) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    // onExit and cleanup run while the child is still linked, so both can still reach the parent.
    if (child->running_) child->onExit();
    if (doCleanup) child->cleanup();
    children_.erase(it);
    child->parent_ = nullptr;
    // Freed at the end of the frame at the earliest: callers may be inside its callbacks.
    child->autorelease();
}

void Node::removeChild(Node* child, bool doCleanup) {
    if (child && child->parent_ == this) detach(child, doCleanup);
}

void Node::removeChildByTag(int tag, bool doCleanup) {
    if (Node* c = getChildByTag(tag)) detach(c, doCleanup);
}

void Node::removeFromParent(bool doCleanup) {
    if (parent_) parent_->detach(this, doCleanup);
}

void Node::removeAllChildren(bool doCleanup) {
    // detach edits children_, so the loop walks a copy. A child that a callback has already
    // removed is not found by detach and is passed over.
    std::vector<Node*> copy = children_;
    for (Node* c : copy) detach(c, doCleanup);
}

Node* Node::getChildByTag(int tag) const {
    for (Node* c : getChildren())
        if (c->tag_ == tag) return c;
    return nullptr;
}

void Node::sortChildren() const {
    if (!childrenDirty_) return;
    // Arrival numbers settle equal z-orders. Only addChild marks the list dirty, since erasing
    // from a sorted list leaves it sorted.
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        return a->localZ_ != b->localZ_ ? a->localZ_ < b->localZ_ : a->arrival_ < b->arrival_;
    });
    childrenDirty_ = false;
}

const std::vector<Node*>& Node::getChildren() const {
    sortChildren();
    return children_;
}

Affine Node::nodeToParentTransform() const {
    float s, c;
    sinCosDegrees(rotation_, s, c);
    Vec2 ap{anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
    Vec2 pos = position_;
    // Adding the anchor offset cancels the subtraction below when scale is 1 and rotation 0, which
    // puts the lower-left corner on the position.
    if (ignoreAnchor_) pos = pos + ap;
    // translate(pos) * rotate(clockwise) * scale * translate(-anchor)
    Affine m{c * scaleX_, -s * scaleX_, s * scaleY_, c * scaleY_, 0, 0};
    // Picks the translation that lands the anchor on pos. A 100 by 50 node with a centred anchor,
    // scale 2 and pos (200, 100) gets tx = 200 - 100 = 100 and ty = 100 - 50 = 50.
    m.tx = pos.x - (m.a * ap.x + m.c * ap.y);
    m.ty = pos.y - (m.b * ap.x + m.d * ap.y);
    return m;
}

Affine Node::nodeToWorldTransform() const {
    Affine m = nodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) m = p->nodeToParentTransform() * m;
    return m;
}

Rect Node::getBoundingBox() const {
    return nodeToParentTransform().applyRect({0, 0, contentSize_.width, contentSize_.height});
}

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    Director::instance().getActionManager().addAction(action, this);
    return action;
}

void Node::stopAction(Action* action) { Director::instance().getActionManager().removeAction(action); }

void Node::stopAllActions() { Director::instance().getActionManager().removeAllActionsFromTarget(this); }

size_t Node::getNumberOfRunningActions() const {
    return Director::instance().getActionManager().numberOfRunningActions(this);
}

void Node::scheduleOnce(const std::string& key, double delay, std::function<void()> fn) {
    Director::instance().getScheduler().scheduleOnce(this, key, delay, std::move(fn));
}

void Node::unschedule(const std::string& key) { Director::instance().getScheduler().unschedule(this, key); }

bool Node::isScheduled(const std::string& key) const {
    return Director::instance().getScheduler().isScheduled(this, key);
}

void Node::scheduleUpdate() { Director::instance().getScheduler().scheduleUpdate(this); }
void Node::unscheduleUpdate() { Director::instance().getScheduler().unscheduleUpdate(this); }

void Node::onEnter() {
    running_ = true;
    // Callbacks may change the list, hence the copy. As running_ is already set, a child added
    // meanwhile has been entered by addChild, and the check below avoids entering it twice.
    std::vector<Node*> copy = getChildren();
    for (Node* c : copy)
        if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onExit() {
    running_ = false;
    std::vector<Node*> copy = getChildren();
    for (Node* c : copy)
        if (c->parent_ == this && c->running_) c->onExit();
}

void Node::cleanup() {
    Director& d = Director::instance();
    d.getActionManager().removeAllActionsFromTarget(this);
    d.getScheduler().unscheduleAll(this);
    d.getEventDispatcher().removeEventListenersForNode(this);
    std::vector<Node*> copy = children_;
    for (Node* c : copy) c->cleanup();
}

void Node::visit(Renderer& r, const Affine& parentWorld, uint8_t parentOpacity) {
    if (!visible_) return;
    Affine world = parentWorld * nodeToParentTransform();
    // Adding 127 rounds to the nearest step: 200 * 128 + 127 = 25727, and 25727 / 255 gives 100.
    uint8_t shown = uint8_t((unsigned(opacity_) * parentOpacity + 127) / 255);
    // Without cascading, children restart at 255, so fades of higher ancestors stop here too.
    uint8_t forChildren = cascadeOpacity_ ? shown : 255;
    const auto& kids = getChildren();
    size_t i = 0;
    // The list is sorted, so children with negative z come first and are drawn beneath this node.
    for (; i < kids.size() && kids[i]->localZ_ < 0; ++i) kids[i]->visit(r, world, forChildren);
    draw(r, world, shown);
    for (; i < kids.size(); ++i) kids[i]->visit(r, world, forChildren);
}

}  // namespace eng
