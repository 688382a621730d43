// SPDX-License-Identifier: MIT
// Actions: timed changes of a node, composed into sequences, spawns and repeats.
//
// step(dt) consumes time and returns the time left over once the action is done (negative
// while it is still running), so a sequence hands the rest of a frame to its next step.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "math.h"
#include "ref.h"

namespace eng {

class Node;

class Action : public Ref {
public:
    /// Binds the action to its node and takes the start values.
    virtual void startWithTarget(Node* target) { target_ = target; }
    /// Advances by dt seconds; returns the unused rest of dt when done, a negative value if not.
    virtual double step(double dt) = 0;
    virtual bool isDone() const = 0;
    virtual void stop() {}
    /// Seconds; -1 for actions without an end.
    virtual double getDuration() const = 0;
    /// A fresh, unstarted copy (for repeats of started actions).
    virtual Action* clone() const = 0;
    Node* getTarget() const { return target_; }
    void setTag(int t) { tag_ = t; }
    int getTag() const { return tag_; }

protected:
    Node* target_ = nullptr;
    int tag_ = -1;
    /// Set when a composite is stopped from inside one of its own steps.
    bool stopped_ = false;
};

/// An action that takes a fixed time and maps progress 0..1 through update(t).
class ActionInterval : public Action {
public:
    double step(double dt) override;
    bool isDone() const override { return done_; }
    double getDuration() const override { return duration_; }
    void startWithTarget(Node* target) override;
    /// t in [0, 1].
    virtual void update(float t) = 0;

protected:
    explicit ActionInterval(double duration) : duration_(duration < 0 ? 0 : duration) {}
    double duration_;
    double elapsed_ = 0;
    bool done_ = false;
    bool firstStep_ = true;
};

/// Moves by a fixed offset; moves running at the same time on one node add up.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(double duration, Vec2 delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override { return create(duration_, delta_); }

protected:
    MoveBy(double d, Vec2 delta) : ActionInterval(d), delta_(delta) {}
    Vec2 delta_;
    double startX_ = 0, startY_ = 0;  // double, so several stacked moves end exactly
    Vec2 previous_;
};

/// Moves to a point: the offset is taken when the move starts, then it stacks like MoveBy.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(double duration, Vec2 end);
    void startWithTarget(Node* target) override;
    Action* clone() const override { return create(duration_, end_); }

private:
    MoveTo(double d, Vec2 end) : MoveBy(d, {}), end_(end) {}
    Vec2 end_;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(double duration, float s) { return create(duration, s, s); }
    static ScaleTo* create(double duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override { return create(duration_, endX_, endY_); }

private:
    ScaleTo(double d, float sx, float sy) : ActionInterval(d), endX_(sx), endY_(sy) {}
    float startX_ = 1, startY_ = 1, endX_, endY_;
};

/// Rotates to an angle (degrees) the short way round.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(double duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override { return create(duration_, end_); }

private:
    RotateTo(double d, float deg) : ActionInterval(d), end_(deg) {}
    float start_ = 0, end_, diff_ = 0;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(double duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override { return create(duration_, end_); }

private:
    FadeTo(double d, uint8_t o) : ActionInterval(d), end_(o) {}
    uint8_t start_ = 255, end_;
};

/// Parabolic jumps ending at a point; height in the parent's units.
class JumpTo : public ActionInterval {
public:
    static JumpTo* create(double duration, Vec2 end, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override { return create(duration_, end_, height_, jumps_); }

private:
    JumpTo(double d, Vec2 end, float h, int j) : ActionInterval(d), end_(end), height_(h), jumps_(j) {}
    Vec2 end_, start_, delta_, previous_;
    float height_;
    int jumps_;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(double duration);
    void update(float) override {}
    Action* clone() const override { return create(duration_); }

private:
    explicit DelayTime(double d) : ActionInterval(d) {}
};

/// Bounce easing in and out around an inner action.
class EaseBounceInOut : public ActionInterval {
public:
    static EaseBounceInOut* create(ActionInterval* inner);
    ~EaseBounceInOut() override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Action* clone() const override;

private:
    explicit EaseBounceInOut(ActionInterval* inner);
    ActionInterval* inner_;
};

/// Frame animation: changes a sprite's picture through a list of files.
class Animate : public ActionInterval {
public:
    /// `restoreOriginal`: go back to the picture the sprite had before, at the end.
    static Animate* create(std::vector<std::string> frames, double delayPerFrame,
                           bool restoreOriginal = false);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Action* clone() const override { return create(frames_, delay_, restore_); }

private:
    Animate(std::vector<std::string> f, double delay, bool restore);
    std::vector<std::string> frames_;
    double delay_;
    bool restore_;
    int shown_ = -1;
    std::string original_;
};

/// Runs its steps one after the other; leftover time of a step flows into the next.
class Sequence : public Action {
public:
    static Sequence* create(std::vector<Action*> steps);
    ~Sequence() override;
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    bool isDone() const override { return index_ >= steps_.size(); }
    void stop() override;
    double getDuration() const override;
    Action* clone() const override;

private:
    explicit Sequence(std::vector<Action*> steps) : steps_(std::move(steps)) {}
    std::vector<Action*> steps_;
    size_t index_ = 0;
};

/// Runs its parts at the same time; done when all are.
class Spawn : public Action {
public:
    static Spawn* create(std::vector<Action*> parts);
    ~Spawn() override;
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    bool isDone() const override;
    void stop() override;
    double getDuration() const override;
    Action* clone() const override;

private:
    explicit Spawn(std::vector<Action*> parts) : parts_(std::move(parts)) {}
    std::vector<Action*> parts_;
    std::vector<double> leftover_;
};

class Repeat : public Action {
public:
    static Repeat* create(Action* inner, unsigned times);
    ~Repeat() override;
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    bool isDone() const override { return count_ >= times_; }
    void stop() override;
    double getDuration() const override;
    Action* clone() const override;

private:
    Repeat(Action* inner, unsigned times) : inner_(inner), times_(times) {}
    Action* inner_;
    unsigned times_, count_ = 0;
};

class RepeatForever : public Action {
public:
    static RepeatForever* create(Action* inner);
    ~RepeatForever() override;
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    bool isDone() const override { return false; }
    void stop() override;
    double getDuration() const override { return -1; }
    Action* clone() const override;

private:
    explicit RepeatForever(Action* inner) : inner_(inner) {}
    Action* inner_;
};

/// Zero-time actions.
class ActionInstant : public Action {
public:
    double step(double dt) override;
    bool isDone() const override { return done_; }
    double getDuration() const override { return 0; }
    void startWithTarget(Node* target) override {
        Action::startWithTarget(target);
        done_ = false;
    }

protected:
    virtual void fire() = 0;
    bool done_ = false;
};

class Show : public ActionInstant {
public:
    static Show* create();
    Action* clone() const override { return create(); }

protected:
    void fire() override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    Action* clone() const override { return create(); }

protected:
    void fire() override;
};

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    Action* clone() const override { return create(fn_); }

protected:
    void fire() override;

private:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    std::function<void()> fn_;
};

}  // namespace eng
