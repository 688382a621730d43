// SPDX-License-Identifier: MIT
#include "action.h"

#include <algorithm>
#include <cmath>

#include "node.h"
#include "sprite.h"

namespace eng {

namespace {
// Frame times add up in double; a step that comes within this of its end counts as done.
constexpr double kTimeEpsilon = 1e-7;

// The object starts in the autorelease pool, so whoever wants to keep an action past the next
// drain must retain it; the composites below do so in create(), before they store their children.
template <class T>
T* pooled(T* a) {
    a->autorelease();
    return a;
}
}  // namespace

// --- ActionInterval ------------------------------------------------------------------------

void ActionInterval::startWithTarget(Node* target) {
    // A start also rewinds the clock, so the repeats can run one and the same object again and
    // again.
    Action::startWithTarget(target);
    elapsed_ = 0;
    done_ = false;
}

// With duration 0.5 and elapsed 0.49, a step of 0.02 reaches 0.51, applies update(1) and returns
// about 0.01 for whoever runs next. A finished action hands back all of dt.
double ActionInterval::step(double dt) {
    if (done_) return dt;
    elapsed_ += dt;
    // The zero test comes first because the progress below divides by duration_; an action without
    // length goes straight to its end state in its first step.
    if (duration_ <= 0 || elapsed_ >= duration_ - kTimeEpsilon) {
        update(1.0f);
        done_ = true;
        // Ending within the epsilon can leave elapsed_ slightly below duration_; the clamp keeps
        // that tiny negative rest from being read as "still running".
        return std::max(0.0, elapsed_ - duration_);
    }
    update(float(elapsed_ / duration_));
    return -1;
}

// --- moves ---------------------------------------------------------------------------------

MoveBy* MoveBy::create(double duration, Vec2 delta) { return pooled(new MoveBy(duration, delta)); }

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    previous_ = target->getPosition();
    startX_ = previous_.x;
    startY_ = previous_.y;
}

void MoveBy::update(float t) {
    // Whatever else moved the node since the last step is kept: moves add up.
    Vec2 current = target_->getPosition();
    // The difference between where the node is and where this move last put it is outside
    // movement, and it shifts the start. From 100 with offset 60, halfway is 130; if another move
    // has made it 135, the start becomes 105 and the end 165.
    startX_ += double(current.x) - double(previous_.x);
    startY_ += double(current.y) - double(previous_.y);
    Vec2 next{float(startX_ + double(delta_.x) * t), float(startY_ + double(delta_.y) * t)};
    target_->setPosition(next);
    // Keeps the rounded floats that were set, not the double sums, so rounding isn't mistaken for
    // outside movement in the next step.
    previous_ = next;
}

MoveTo* MoveTo::create(double duration, Vec2 end) { return pooled(new MoveTo(duration, end)); }

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Taken anew at each start, so a repeat that begins on the end point gets a zero offset.
    // Movement by others during the run still shifts the final position, as in MoveBy.
    delta_ = end_ - target->getPosition();
}

ScaleTo* ScaleTo::create(double duration, float sx, float sy) {
    return pooled(new ScaleTo(duration, sx, sy));
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    target_->setScale(startX_ + (endX_ - startX_) * t, startY_ + (endY_ - startY_) * t);
}

RotateTo* RotateTo::create(double duration, float degrees) { return pooled(new RotateTo(duration, degrees)); }

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Drops whole turns first: a node at 730 starts from 10. From 350 to 10 the difference is
    // -340, which becomes +20, so the node finishes at 370 and not at 10.
    start_ = std::fmod(target->getRotation(), 360.0f);
    diff_ = end_ - start_;
    if (diff_ > 180) diff_ -= 360;
    if (diff_ < -180) diff_ += 360;
}

void RotateTo::update(float t) { target_->setRotation(t >= 1.0f ? start_ + diff_ : start_ + diff_ * t); }

FadeTo* FadeTo::create(double duration, uint8_t opacity) { return pooled(new FadeTo(duration, opacity)); }

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getOpacity();
}

void FadeTo::update(float t) {
    float o = float(start_) + (float(end_) - float(start_)) * t;
    // Rounds to the nearest step and clamps before the cast, since a value outside 0..255 doesn't
    // fit the byte. Fading 255 to 0 gives 128 at the midpoint.
    target_->setOpacity(uint8_t(std::lround(std::clamp(o, 0.0f, 255.0f))));
}

JumpTo* JumpTo::create(double duration, Vec2 end, float height, int jumps) {
    return pooled(new JumpTo(duration, end, height, jumps));
}

void JumpTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
    delta_ = end_ - start_;
}

void JumpTo::update(float t) {
    float frac = std::fmod(t * float(jumps_), 1.0f);
    if (t >= 1.0f) frac = 0;
    // A parabola that is 0 at both ends of a jump and height_ in its middle, as 4 * 0.5 * 0.5 is
    // 1. With two jumps, t = 0.25 and 0.75 are the peaks and t = 0.5 touches the base line.
    float lift = height_ * 4 * frac * (1 - frac);
    Vec2 current = target_->getPosition();
    // previous_ includes the lift, so the difference holds only what others moved and the jump
    // itself never leaks into the start.
    start_ = start_ + (current - previous_);
    Vec2 next{start_.x + delta_.x * t, start_.y + delta_.y * t + lift};
    target_->setPosition(next);
    previous_ = next;
}

DelayTime* DelayTime::create(double duration) { return pooled(new DelayTime(duration)); }

// --- easing --------------------------------------------------------------------------------

namespace {
// Four parabolas that meet at 1. As 7.5625 is 2.75 squared, the first reaches 1 at t = 1/2.75; the
// later ones dip to 0.75, 0.9375 and 0.984375 and return to 1, so the curve has no gaps.
float bounceOut(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
}  // namespace

EaseBounceInOut::EaseBounceInOut(ActionInterval* inner)
    : ActionInterval(inner->getDuration()), inner_(inner) {
    inner_->retain();
}
EaseBounceInOut::~EaseBounceInOut() { inner_->release(); }

EaseBounceInOut* EaseBounceInOut::create(ActionInterval* inner) {
    // The constructor reads the inner duration at once, so null has to be turned away here.
    if (!inner) return nullptr;
    return pooled(new EaseBounceInOut(inner));
}

void EaseBounceInOut::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void EaseBounceInOut::update(float t) {
    // The first half is the bounce mirrored and squeezed into 0..0.5, the second the plain bounce
    // in 0.5..1. For t = 0.25, bounceOut(0.5) is 0.765625 and e about 0.117; for t = 0.75 e is
    // about 0.883.
    float e = t < 0.5f ? (1 - bounceOut(1 - 2 * t)) * 0.5f : bounceOut(2 * t - 1) * 0.5f + 0.5f;
    if (t >= 1.0f) e = 1.0f;
    // Drives the inner action by update() alone: its step() never runs, so its own elapsed_ and
    // done_ stay as the start left them and this wrapper decides when it is over.
    inner_->update(e);
}

void EaseBounceInOut::stop() { inner_->stop(); }

// The cast holds as long as an interval's clone() returns an interval, which new ActionInterval
// classes must keep to.
Action* EaseBounceInOut::clone() const { return create(static_cast<ActionInterval*>(inner_->clone())); }

// --- frame animation -----------------------------------------------------------------------

Animate::Animate(std::vector<std::string> f, double delay, bool restore)
    : ActionInterval(delay * double(f.size())), frames_(std::move(f)), delay_(delay), restore_(restore) {}

Animate* Animate::create(std::vector<std::string> frames, double delayPerFrame, bool restoreOriginal) {
    return pooled(new Animate(std::move(frames), delayPerFrame, restoreOriginal));
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No frame has this index, so the first update sets a picture even for frame 0.
    shown_ = -1;
    if (auto* s = dynamic_cast<Sprite*>(target)) original_ = s->getFileName();
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (!sprite || frames_.empty()) return;
    // With restore_ the original replaces the last frame at the very end, and a zero-length run
    // shows only the original.
    if (t >= 1.0f && restore_) {
        sprite->setTexture(original_);
        return;
    }
    // Frame i shows from i * delay on; the elapsed time decides, not the float progress.
    int n = int(frames_.size());
    // With a delay of 0.1, elapsed 0.25 gives frame 2. A delay of 0 makes the duration 0, so
    // step() passes only t = 1 and the division isn't reached.
    int index = t >= 1.0f ? n - 1 : int(std::floor((elapsed_ + kTimeEpsilon) / delay_));
    index = std::clamp(index, 0, n - 1);
    if (index != shown_) {
        shown_ = index;
        sprite->setTexture(frames_[size_t(index)]);
    }
}

void Animate::stop() {
    // A run cut short would otherwise leave the sprite on some middle frame.
    if (restore_)
        if (auto* s = dynamic_cast<Sprite*>(target_)) s->setTexture(original_);
}

// --- composition ---------------------------------------------------------------------------

Sequence* Sequence::create(std::vector<Action*> steps) {
    // Null entries are dropped before the retain loop, so callers may pass optional steps as
    // nullptr.
    steps.erase(std::remove(steps.begin(), steps.end(), nullptr), steps.end());
    for (Action* a : steps) a->retain();
    return pooled(new Sequence(std::move(steps)));
}

Sequence::~Sequence() {
    for (Action* a : steps_) a->release();
}

void Sequence::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    stopped_ = false;
    index_ = 0;
    // Only the first step starts here. Later ones start when their turn comes, so a MoveTo
    // measures from where the step before it left the node.
    if (!steps_.empty()) steps_[0]->startWithTarget(target);
}

// One frame can pass through several steps: if a delay with 0.01 left gets 0.016, the next step
// starts and receives 0.006 at once. An empty sequence returns dt untouched.
double Sequence::step(double dt) {
    while (index_ < steps_.size()) {
        double left = steps_[index_]->step(dt);
        // A callback step may stop this very sequence; the flag then keeps the following step from
        // starting.
        if (left < 0 || stopped_) return -1;
        dt = left;
        if (++index_ < steps_.size()) steps_[index_]->startWithTarget(target_);
    }
    return dt;
}

void Sequence::stop() {
    stopped_ = true;
    if (index_ < steps_.size()) steps_[index_]->stop();
}

double Sequence::getDuration() const {
    double d = 0;
    for (Action* a : steps_) {
        // One endless step makes the whole sequence endless.
        if (a->getDuration() < 0) return -1;
        d += a->getDuration();
    }
    return d;
}

Action* Sequence::clone() const {
    std::vector<Action*> copies;
    for (Action* a : steps_) copies.push_back(a->clone());
    return create(std::move(copies));
}

Spawn* Spawn::create(std::vector<Action*> parts) {
    parts.erase(std::remove(parts.begin(), parts.end(), nullptr), parts.end());
    for (Action* a : parts) a->retain();
    return pooled(new Spawn(std::move(parts)));
}

Spawn::~Spawn() {
    for (Action* a : parts_) a->release();
}

void Spawn::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    for (Action* a : parts_) a->startWithTarget(target);
}

double Spawn::step(double dt) {
    double left = dt;
    bool all = true;
    for (Action* a : parts_) {
        if (a->isDone()) continue;  // finished in an earlier frame: all of dt is left over
        double l = a->step(dt);
        if (l < 0)
            all = false;
        else
            left = std::min(left, l);
    }
    return all ? left : -1;
}

bool Spawn::isDone() const {
    // Also true with no parts, so an empty spawn is done at once and takes no time.
    return std::all_of(parts_.begin(), parts_.end(), [](const Action* a) { return a->isDone(); });
}

void Spawn::stop() {
    for (Action* a : parts_)
        if (!a->isDone()) a->stop();
}

double Spawn::getDuration() const {
    double d = 0;
    for (Action* a : parts_) {
        if (a->getDuration() < 0) return -1;
        d = std::max(d, a->getDuration());
    }
    return d;
}

Action* Spawn::clone() const {
    std::vector<Action*> copies;
    for (Action* a : parts_) copies.push_back(a->clone());
    return create(std::move(copies));
}

Repeat* Repeat::create(Action* inner, unsigned times) {
    if (!inner) return nullptr;
    inner->retain();
    return pooled(new Repeat(inner, times));
}

Repeat::~Repeat() { inner_->release(); }

void Repeat::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    stopped_ = false;
    count_ = 0;
    // With times_ of 0 the inner action is never started, and step() returns dt whole.
    if (times_ > 0) inner_->startWithTarget(target);
}

double Repeat::step(double dt) {
    while (count_ < times_) {
        double left = inner_->step(dt);
        if (left < 0 || stopped_) return -1;
        dt = left;
        // The inner action restarts within the same frame and gets the leftover, so rounds don't
        // lose time at frame borders. After the last round it isn't started again.
        if (++count_ < times_) inner_->startWithTarget(target_);
    }
    return dt;
}

void Repeat::stop() {
    stopped_ = true;
    if (count_ < times_) inner_->stop();
}

double Repeat::getDuration() const {
    double d = inner_->getDuration();
    return d < 0 ? -1 : d * times_;
}

Action* Repeat::clone() const { return create(inner_->clone(), times_); }

RepeatForever* RepeatForever::create(Action* inner) {
    if (!inner) return nullptr;
    inner->retain();
    return pooled(new RepeatForever(inner));
}

RepeatForever::~RepeatForever() { inner_->release(); }

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    stopped_ = false;
    inner_->startWithTarget(target);
}

double RepeatForever::step(double dt) {
    // A cycle that takes no time runs once per frame, not endlessly.
    bool timeless = inner_->getDuration() <= 0;
    for (;;) {
        double left = inner_->step(dt);
        if (left < 0 || stopped_) return -1;
        // Restarts before the check below, so when the frame's time is used up the next frame
        // finds a fresh cycle. Otherwise the rest goes into it: a 0.5 cycle that reaches 0.51
        // begins the next with 0.01.
        inner_->startWithTarget(target_);
        if (timeless || left <= 0) return -1;
        dt = left;
    }
}

void RepeatForever::stop() {
    // Set first, so a step() still on the call stack sees it and doesn't restart the inner action.
    stopped_ = true;
    inner_->stop();
}

Action* RepeatForever::clone() const { return create(inner_->clone()); }

// --- instants ------------------------------------------------------------------------------

double ActionInstant::step(double dt) {
    if (!done_) {
        // Marked before fire(), so a callback that gets back to this action finds it done and
        // can't fire it twice.
        done_ = true;
        fire();
    }
    return dt;
}

Show* Show::create() { return pooled(new Show()); }
void Show::fire() { target_->setVisible(true); }
Hide* Hide::create() { return pooled(new Hide()); }
void Hide::fire() { target_->setVisible(false); }
CallFunc* CallFunc::create(std::function<void()> fn) { return pooled(new CallFunc(std::move(fn))); }
void CallFunc::fire() {
    if (fn_) fn_();
}

}  // namespace eng
