// SPDX-License-Identifier: MIT
// Scene-graph node: transform, tree, actions, one-shot timers and drawing.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "math.h"
#include "ref.h"

namespace eng {

class Action;
class Renderer;
class Scene;

class Node : public Ref {
public:
    static Node* create();
    virtual bool init() { return true; }
    ~Node() override;

    // --- tree ---------------------------------------------------------------------------
    /// Adopts `child` (retains it); children draw in (z-order, insertion) order.
    virtual void addChild(Node* child, int localZOrder = 0, int tag = -1);
    /// Detaches `child`; with cleanup its actions, timers and listeners stop at once.
    /// The child itself is freed at the end of the frame at the earliest.
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    Node* getChildByTag(int tag) const;
    /// Children in drawing order.
    const std::vector<Node*>& getChildren() const;
    Node* getParent() const { return parent_; }

    int getLocalZOrder() const { return localZ_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& getName() const { return name_; }

    // --- geometry -----------------------------------------------------------------------
    void setPosition(Vec2 p) { position_ = p; }
    void setPosition(float x, float y) { position_ = {x, y}; }
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { position_.x = x; }
    void setPositionY(float y) { position_.y = y; }
    /// Normalised anchor (0..1 of the content size); default (0.5, 0.5).
    void setAnchorPoint(Vec2 a) { anchor_ = a; }
    Vec2 getAnchorPoint() const { return anchor_; }
    virtual void setContentSize(Size s) { contentSize_ = s; }
    Size getContentSize() const { return contentSize_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) {
        scaleX_ = sx;
        scaleY_ = sy;
    }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    /// Degrees, clockwise on screen.
    void setRotation(float deg) { rotation_ = deg; }
    float getRotation() const { return rotation_; }
    /// When true, the position places the node's lower-left corner (the anchor still pivots
    /// rotation and scale).
    void setIgnoreAnchorPointForPosition(bool v) { ignoreAnchor_ = v; }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    virtual void setColor(Color3B c) { color_ = c; }
    Color3B getColor() const { return color_; }
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }

    /// Local (content) space to parent space.
    Affine nodeToParentTransform() const;
    Affine nodeToWorldTransform() const;
    Affine worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }
    /// World (design space of the view) point into this node's space.
    Vec2 convertToNodeSpace(Vec2 world) const { return worldToNodeTransform().apply(world); }
    Vec2 convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }
    /// Axis-aligned box of the content rectangle in the parent's space.
    Rect getBoundingBox() const;

    // --- actions ------------------------------------------------------------------------
    /// Starts `action` on this node (retained until it ends); returns it.
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopAllActions();
    size_t getNumberOfRunningActions() const;

    // --- one-shot timers ----------------------------------------------------------------
    /// Runs `fn` once after `delay` seconds of this node's running time. A request under a
    /// key that is still pending is ignored: the first due time stands.
    void scheduleOnce(const std::string& key, double delay, std::function<void()> fn);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    /// Calls update(dt) every frame while running.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(double /*dt*/) {}

    // --- lifecycle ----------------------------------------------------------------------
    virtual void onEnter();
    virtual void onExit();
    bool isRunning() const { return running_; }
    /// Stops actions, timers and listeners of this node and its subtree.
    virtual void cleanup();

    // --- drawing ------------------------------------------------------------------------
    /// Draws this subtree; `parentWorld` maps the parent's space to the design space.
    void visit(Renderer& r, const Affine& parentWorld, uint8_t parentOpacity = 255);
    virtual void draw(Renderer& /*r*/, const Affine& /*world*/, uint8_t /*opacity*/) {}
    /// When true, children are drawn with this node's opacity multiplied in.
    void setCascadeOpacityEnabled(bool v) { cascadeOpacity_ = v; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }

    Node() = default;

private:
    void sortChildren() const;
    void detach(Node* child, bool cleanup);

    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;
    mutable bool childrenDirty_ = false;
    int localZ_ = 0;
    uint64_t arrival_ = 0;
    int tag_ = -1;
    std::string name_;
    Vec2 position_;
    Vec2 anchor_{0.5f, 0.5f};
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    uint8_t opacity_ = 255;
    Color3B color_;
    bool visible_ = true;
    bool ignoreAnchor_ = false;
    bool running_ = false;
    bool cascadeOpacity_ = false;
};

}  // namespace eng
