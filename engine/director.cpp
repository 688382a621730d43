// SPDX-License-Identifier: MIT
#include "director.h"

#include <algorithm>

#include "action.h"
#include "audio.h"
#include "label.h"
#include "layer.h"
#include "node.h"
#include "renderer.h"
#include "store.h"
#include "texture.h"
#include "transition.h"

namespace eng {

namespace {
// Drives the simulation frame by frame: one dt goes to the one-shot timers, then the actions, then
// the per-frame updates, before scenes are switched and drawn. Callbacks may add or cancel entries
// while a pass runs, so cancelling only marks an entry (dead, or null for updates) and the pass
// compacts its vector at the end. New entries lie beyond the count taken at the start and wait for
// the next frame. Scenes and overlays are retained while the director holds them and normally let
// go through the autorelease pool, so they outlive the code that is leaving them.
constexpr double kTimeEpsilon = 1e-7;
}

// --- Scheduler -----------------------------------------------------------------------------

void Scheduler::scheduleOnce(Node* node, const std::string& key, double delay, std::function<void()> fn) {
    // A dead timer no longer counts as scheduled, so a callback can schedule its own key again
    // while it runs.
    if (!node || isScheduled(node, key)) return;  // the first due time stands
    // The node is kept as a bare pointer that tickTimers reads, so unscheduleAll must run before
    // the node is freed. The sequence number identifies the timer even after the vector has moved
    // its elements.
    timers_.push_back({node, key, delay < 0 ? 0 : delay, std::move(fn), ++seq_});
}

void Scheduler::unschedule(Node* node, const std::string& key) {
    // The entry stays in the vector until the next tickTimers; until then the lookups pass over
    // it.
    for (auto& t : timers_)
        if (!t.dead && t.node == node && t.key == key) t.dead = true;
}

bool Scheduler::isScheduled(const Node* node, const std::string& key) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](const Timer& t) { return !t.dead && t.node == node && t.key == key; });
}

void Scheduler::scheduleUpdate(Node* node) {
    // A node is held once, so it gets one update per frame however often it asks.
    if (std::find(updates_.begin(), updates_.end(), node) == updates_.end()) updates_.push_back(node);
}

void Scheduler::unscheduleUpdate(Node* node) {
    // Erasing here would shift the next node into the slot tickUpdates is at, and that node would
    // miss its update.
    for (auto& n : updates_)
        if (n == node) n = nullptr;
}

void Scheduler::unscheduleAll(Node* node) {
    for (auto& t : timers_)
        if (t.node == node) t.dead = true;
    unscheduleUpdate(node);
}

size_t Scheduler::pendingTimers() const {
    return size_t(std::count_if(timers_.begin(), timers_.end(), [](const Timer& t) { return !t.dead; }));
}

// The first loop ages the timers and notes the due ones, the second runs them. Callbacks may grow
// the vector, so the second loop finds each timer again by its sequence number instead of holding
// a reference.
void Scheduler::tickTimers(double dt) {
    // Timers added while this pass runs start counting next frame.
    const size_t n = timers_.size();
    std::vector<std::pair<double, uint64_t>> due;
    for (size_t i = 0; i < n; ++i) {
        Timer& t = timers_[i];
        // Timers of a node that is not running are paused: with 0.5 s left when it stops, 0.5 s is
        // left when it runs again.
        if (t.dead || !t.node->isRunning()) continue;
        t.remaining -= dt;
        // The tolerance absorbs rounding from repeated subtraction, which could leave a timer a
        // hair above zero and make it fire a frame late.
        if (t.remaining <= kTimeEpsilon) due.push_back({t.remaining, t.seq});
    }
    // The most overdue timer runs first, and equal times run in scheduling order: (-0.002, 5),
    // (-0.010, 7), (-0.002, 4) run as 7, 4, 5.
    std::sort(due.begin(), due.end());
    for (auto& [remaining, seq] : due) {
        auto it =
            std::find_if(timers_.begin(), timers_.end(), [s = seq](const Timer& t) { return t.seq == s; });
        if (it == timers_.end() || it->dead) continue;  // cancelled by an earlier timer
        it->dead = true;
        Node* node = it->node;
        // Moved out of the vector, since a callback that schedules a timer may reallocate the
        // storage it would be running from.
        std::function<void()> fn = std::move(it->fn);
        // The callback may drop the last other reference to its node; this one keeps the node
        // alive until the call returns.
        node->retain();
        ActionManager& actions = Director::instance().getActionManager();
        // With 0.010 s left and a dt of 0.016 s, remaining is -0.006, so an action started by the
        // callback first steps 0.006 s. A remaining just above zero, let through by the tolerance,
        // becomes 0, because a negative credit would mean a full frame.
        actions.setStartCredit(std::max(0.0, -remaining));  // fell due this far before the frame's end
        if (fn) fn();
        actions.setStartCredit(-1);
        node->release();
    }
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.dead; }),
                  timers_.end());
}

void Scheduler::tickUpdates(double dt) {
    const size_t n = updates_.size();
    for (size_t i = 0; i < n; ++i) {
        Node* node = updates_[i];
        if (!node || !node->isRunning()) continue;
        node->retain();
        node->update(dt);
        node->release();
    }
    updates_.erase(std::remove(updates_.begin(), updates_.end(), nullptr), updates_.end());
}

void Scheduler::clear() {
    timers_.clear();
    updates_.clear();
}

// --- ActionManager -------------------------------------------------------------------------

void ActionManager::addAction(Action* action, Node* target) {
    // This reference is given back when the entry is compacted or cleared. The target is not
    // retained, so its actions must be removed before it is freed.
    action->retain();
    entries_.push_back({action, target, false, startCredit_});
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    for (auto& e : entries_)
        if (!e.dead && e.action == action) {
            // Marked before stop(), so a nested removal passes over it. The reference is kept
            // until tick compacts, which lets an action remove itself during its own step.
            e.dead = true;
            action->stop();
        }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    for (auto& e : entries_)
        if (!e.dead && e.target == target) {
            e.dead = true;
            e.action->stop();
        }
}

size_t ActionManager::numberOfRunningActions(const Node* target) const {
    return size_t(std::count_if(entries_.begin(), entries_.end(),
                                [&](const Entry& e) { return !e.dead && e.target == target; }));
}

void ActionManager::tick(double dt) {
    // Actions started while this pass runs take their first step next frame.
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        // An action whose target is not running is paused, and any start credit stays unspent
        // until it runs.
        if (entries_[i].dead || !entries_[i].target->isRunning()) continue;
        Action* a = entries_[i].action;
        Node* target = entries_[i].target;
        // Zero is a real credit and gives a step of no length; only a negative value means the
        // full dt. The credit is used up by the first step.
        double stepTime = entries_[i].firstStep >= 0 ? entries_[i].firstStep : dt;
        entries_[i].firstStep = -1;
        a->retain();
        target->retain();
        double left = a->step(stepTime);
        // A negative result means the action goes on; zero or more ends it, without a call to
        // stop(). The entry is indexed afresh because the step may have added actions and moved
        // the vector.
        if (left >= 0 && !entries_[i].dead) entries_[i].dead = true;
        target->release();
        a->release();
    }
    // Live entries keep their order. The finished ones leave the vector before they are released,
    // so whatever a release sets off finds the list already consistent.
    auto it = std::stable_partition(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.dead; });
    std::vector<Entry> finished(it, entries_.end());
    entries_.erase(it, entries_.end());
    for (auto& e : finished) e.action->release();
}

void ActionManager::clear() {
    // Emptied first, for the same reason as in tick; the actions are released without stop().
    std::vector<Entry> all;
    all.swap(entries_);
    for (auto& e : all) e.action->release();
}

// --- Director ------------------------------------------------------------------------------

Director& Director::instance() {
    static Director* d = new Director();  // lives for the whole process
    return *d;
}

Size Director::getVisibleSize() const { return view_ ? view_->getVisibleSize() : Size{768, 1024}; }

void Director::runWithScene(Scene* scene) {
    claimMainThread();
    // Has no effect once a scene is running; later changes go through replaceScene.
    if (!scene || running_) return;
    scene->retain();
    // Set before onEnter, so code called from there already finds this scene as the running one.
    running_ = scene;
    running_->onEnter();
}

void Director::replaceScene(Scene* scene) {
    claimMainThread();
    if (!scene) return;
    if (!running_) {
        runWithScene(scene);
        return;
    }
    // Retained before the pending one is released, so asking twice for the same scene does not
    // free it.
    scene->retain();
    if (next_) next_->release();  // an earlier request this frame is dropped
    next_ = scene;
}

Scene* Director::getCurrentScreenScene() const {
    // A pending scene wins: during a fade from A to B with C requested, the answer is C. Null
    // before the first scene.
    Scene* s = next_ ? next_ : running_;
    if (auto* t = dynamic_cast<TransitionScene*>(s)) return t->getInScene();
    return s;
}

bool Director::isInTransition() const { return dynamic_cast<TransitionScene*>(running_) != nullptr; }

bool Director::applyPendingScene() {
    bool left = false;
    // Entering or leaving a scene may request another, so this loops until none is pending. The
    // request is cleared before those calls, so a new one is not overwritten.
    while (next_) {
        Scene* old = running_;
        Scene* incoming = next_;
        next_ = nullptr;
        bool toTransition = dynamic_cast<TransitionScene*>(incoming) != nullptr;
        // When a fade from A to B ends with B incoming, A stops and B keeps running, with no
        // second onEnter. If C cuts the fade short, both A and B stop.
        if (auto* t = dynamic_cast<TransitionScene*>(old)) {
            // A transition ends (or is cut short): everything but the incoming scene stops.
            for (Scene* s : {t->getOutScene(), t->getInScene()})
                if (s && s != incoming && s->isRunning()) {
                    s->onExit();
                    s->cleanup();
                }
            old->onExit();
            old->cleanup();
        } else if (old && !toTransition) {
            old->onExit();
            old->cleanup();
        }
        // A fade entering takes the scene still running as the one it fades out.
        if (!incoming->isRunning()) incoming->onEnter();
        running_ = incoming;  // already retained by replaceScene
        // Passes on the reference held through running_; the pool frees the old scene after the
        // frame is drawn.
        if (old) old->autorelease();
        // Starting a fade does not count, as the old scene still runs under it; the end of the
        // fade does.
        left = left || (old && !old->isRunning());
    }
    return left;
}

void Director::pushOverlay(Node* overlay) {
    if (!overlay) return;
    for (const Overlay& o : overlays_)
        if (o.node == overlay) return;
    overlay->retain();
    // Serials start at 1 and are not reused, even after reset, so touches of a closed overlay
    // cannot pass for those of a later one.
    overlays_.push_back({overlay, ++overlaySerial_});
    overlay->onEnter();
}

void Director::removeOverlay(Node* overlay) {
    auto it = std::find_if(overlays_.begin(), overlays_.end(),
                           [overlay](const Overlay& o) { return o.node == overlay; });
    if (it == overlays_.end()) return;
    // Taken off the list before onExit, so code called from there already sees the overlay below,
    // or none, as the top.
    overlays_.erase(it);
    if (overlay->isRunning()) overlay->onExit();
    overlay->cleanup();
    overlay->autorelease();  // it may be running its own handler right now
}

void Director::performInMainThread(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(workMutex_);
    work_.push_back({std::string(), std::move(fn)});
}

void Director::performInMainThread(std::string_view kind, std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(workMutex_);
    // Calls queued without a kind carry an empty one, so an empty kind must not erase. With A, B
    // pending, a new A leaves B, A.
    if (!kind.empty()) std::erase_if(work_, [kind](const Work& w) { return w.kind == kind; });
    work_.push_back({std::string(kind), std::move(fn)});
}

// The input queue has no lock, unlike the work queue, so the queue functions belong on the main
// thread.
void Director::queueTouches(TouchPhase phase, std::vector<std::pair<int, Vec2>> points) {
    input_.push_back([this, phase, p = std::move(points)] { dispatcher_.dispatchTouches(phase, p); });
}

void Director::queueKey(int keyCode, bool pressed) {
    input_.push_back([this, keyCode, pressed] { dispatcher_.dispatchKey(keyCode, pressed); });
}

void Director::queueText(std::string utf8) {
    input_.push_back([this, t = std::move(utf8)] { dispatcher_.dispatchText(t); });
}

void Director::queueTextBackspace() {
    input_.push_back([this] { dispatcher_.dispatchTextBackspace(); });
}

void Director::queueTextReturn() {
    input_.push_back([this] { dispatcher_.dispatchTextReturn(); });
}

void Director::tick(double dt) {
    claimMainThread();
    std::vector<Work> work;
    {
        std::lock_guard<std::mutex> lock(workMutex_);
        // Run outside the lock, so a call may hand over another one without deadlock; that one
        // waits for the next tick.
        work.swap(work_);
    }
    for (auto& w : work) w.fn();
    // While stopped, time stands still and queued input is dropped instead of arriving late.
    // Handed-over calls have already run, so one that calls startAnimation gets a full frame in
    // this same tick.
    if (!animating_) {
        input_.clear();
        AutoreleasePool::instance().drain();
        Store::instance().endFrame();
        return;
    }
    ++frames_;
    time_ += dt;
    AudioEngine::instance().update(dt);
    // Input queued by a handler is still delivered in this tick, as the loop runs until the queue
    // is empty.
    while (!input_.empty()) {
        auto fn = std::move(input_.front());
        input_.pop_front();
        fn();
    }
    scheduler_.tickTimers(dt);
    actions_.tick(dt);
    scheduler_.tickUpdates(dt);
    const bool left = applyPendingScene();
    if (renderer_) drawFrame(*renderer_);
    // Comes before the trimming below, since a scene waiting in the pool may still hold its
    // pictures.
    AutoreleasePool::instance().drain();
    Store::instance().endFrame();  // the frame's saves go to the disk behind it
    // A screen was left and is gone now: its labels' atlas pages go, and the pictures only it
    // held may go if over the budget.
    if (left) {
        fonts::releaseUnusedText();
        TextureCache::instance().trim();
    }
}

void Director::drawFrame(Renderer& r) {
    if (view_ && view_->isTurned()) {
        TurnedRenderer turned(r);
        drawUpright(turned);
        return;
    }
    drawUpright(r);
}

void Director::drawUpright(Renderer& r) {
    r.setViewArea(getVisibleSize());
    r.beginFrame(getVisibleSize(), {0, 0, 0, 255});
    if (running_) running_->visit(r, Affine{}, 255);
    // Drawn in the order pushed, so the last one is on top, matching the one that gets input.
    for (const Overlay& o : overlays_) o.node->visit(r, Affine{}, 255);
    r.endFrame();
}

void Director::reset() {
    claimMainThread();
    while (!overlays_.empty()) removeOverlay(overlays_.back().node);
    for (Scene* s : {next_, running_}) {
        if (!s) continue;
        if (auto* t = dynamic_cast<TransitionScene*>(s))
            for (Scene* inner : {t->getOutScene(), t->getInScene()})
                if (inner && inner->isRunning()) {
                    inner->onExit();
                    inner->cleanup();
                }
        // The pending scene may be one a transition has already started, so each is stopped only
        // if still running.
        if (s->isRunning()) s->onExit();
        s->cleanup();
    }
    Scene* n = next_;
    Scene* r = running_;
    // Cleared before the releases, so destructors do not find a scene that is going away.
    next_ = running_ = nullptr;
    if (n) n->release();
    if (r) r->release();
    // Drained while the timers, actions and listeners are still in place, so nodes destroyed here
    // can take theirs out; the second drain frees what the clearing put in the pool.
    AutoreleasePool::instance().drain();
    actions_.clear();
    scheduler_.clear();
    dispatcher_.clear();
    input_.clear();
    {
        std::lock_guard<std::mutex> lock(workMutex_);
        work_.clear();
    }
    AutoreleasePool::instance().drain();
    // Back to the starting values. The view, the bound main thread and the overlay serial stay as
    // they are.
    animating_ = true;
    interval_ = 1.0 / 60;
    contentScale_ = 1;
    time_ = 0;
    frames_ = 0;
    renderer_ = nullptr;
}

}  // namespace eng
