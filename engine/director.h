// SPDX-License-Identifier: MIT
// The director: the one clock, the running scene, scene switches and the frame.
//
// tick(dt) runs, in order: work handed over from other threads, queued input, due one-shot
// timers, actions, per-frame updates (particles), a pending scene switch, drawing, and the
// end-of-frame release of unowned objects. Nothing in the engine reads the wall clock.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "event.h"
#include "math.h"
#include "view.h"

namespace eng {

class Action;
class Node;
class Renderer;
class Scene;

/// One-shot timers by (node, key) and per-frame update callbacks.
class Scheduler {
public:
    void scheduleOnce(Node* node, const std::string& key, double delay, std::function<void()> fn);
    void unschedule(Node* node, const std::string& key);
    bool isScheduled(const Node* node, const std::string& key) const;
    void scheduleUpdate(Node* node);
    void unscheduleUpdate(Node* node);
    void unscheduleAll(Node* node);
    /// Fires due timers of running nodes (in due-time order), then per-frame updates.
    void tickTimers(double dt);
    void tickUpdates(double dt);
    void clear();
    size_t pendingTimers() const;

private:
    struct Timer {
        Node* node;
        std::string key;
        double remaining;
        std::function<void()> fn;
        uint64_t seq;
        bool dead = false;
    };
    std::vector<Timer> timers_;
    std::vector<Node*> updates_;
    uint64_t seq_ = 0;
};

/// Running actions by target node; paused while the node is not running.
class ActionManager {
public:
    void addAction(Action* action, Node* target);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    size_t numberOfRunningActions(const Node* target) const;
    void tick(double dt);
    /// While a timer's callback runs: the part of the frame left after its due time. Actions
    /// started then take only that much in their first step, so they start when the timer fell
    /// due, not at the start of its frame. Negative: none (a full frame).
    void setStartCredit(double seconds) { startCredit_ = seconds; }
    void clear();

private:
    struct Entry {
        Action* action;
        Node* target;
        bool dead = false;
        double firstStep = -1;
    };
    std::vector<Entry> entries_;
    double startCredit_ = -1;
};

class Director {
public:
    static Director& instance();

    void setView(std::unique_ptr<View> view) {
        claimMainThread();
        view_ = std::move(view);
    }
    View* getView() const { return view_.get(); }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const { return {0, 0}; }

    /// First scene, without transition.
    void runWithScene(Scene* scene);
    /// Switches at the end of this frame's update; `scene` may be a transition.
    void replaceScene(Scene* scene);
    /// The scene being shown (a transition while a fade runs).
    Scene* getRunningScene() const { return running_; }
    /// The scene that is or will be shown once the pending switch and any fade are done.
    Scene* getCurrentScreenScene() const;
    bool isInTransition() const;

    /// One frame of dt seconds.
    void tick(double dt);
    /// Draws the current state without advancing time (turned when the view is turned).
    void drawFrame(Renderer& r);
    /// Draws in tick() when set.
    void setRenderer(Renderer* r) { renderer_ = r; }

    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    void setAnimationInterval(double s) { interval_ = s; }
    double getAnimationInterval() const { return interval_; }
    void setContentScaleFactor(float f) { contentScale_ = f; }
    float getContentScaleFactor() const { return contentScale_; }

    /// Thread-safe: `fn` runs on the main thread at the start of the next tick.
    void performInMainThread(std::function<void()> fn);
    /// Thread-safe, for calls where only the latest counts: a call of the same `kind` still
    /// pending is dropped and `fn` queued last, so a flood of one kind keeps a single call.
    void performInMainThread(std::string_view kind, std::function<void()> fn);
    /// Fixes the calling thread as the main thread; the platform calls it first at start-up.
    /// Until then the first thread to set the view, run a scene, tick or reset is taken as the
    /// main one (tests); a call handed over never is, so early host calls wait for the tick.
    void bindMainThread() { mainThread_.store(std::this_thread::get_id()); }
    bool isMainThread() const { return std::this_thread::get_id() == mainThread_.load(); }

    /// Input from the platform, delivered at the start of the next tick, in order.
    void queueTouches(TouchPhase phase, std::vector<std::pair<int, Vec2>> idAndViewPoint);
    void queueKey(int keyCode, bool pressed);
    void queueText(std::string utf8);
    void queueTextBackspace();
    void queueTextReturn();

    /// Overlays: layers drawn above the running scene, as a dialog over the game. While one is
    /// up, touches, keys and typing go only to the top one (even during a fade); the scene
    /// keeps running and drawing under it. `pushOverlay` retains the node and starts it;
    /// `removeOverlay` stops it and frees it at the end of the frame.
    void pushOverlay(Node* overlay);
    void removeOverlay(Node* overlay);
    Node* getTopOverlay() const { return overlays_.empty() ? nullptr : overlays_.back().node; }
    /// A number that names the top overlay while it is up (0: none, input goes to the scene).
    uint64_t getTopOverlaySerial() const { return overlays_.empty() ? 0 : overlays_.back().serial; }

    EventDispatcher& getEventDispatcher() { return dispatcher_; }
    Scheduler& getScheduler() { return scheduler_; }
    ActionManager& getActionManager() { return actions_; }

    /// Simulated time since start, seconds, and frames ticked.
    double getTotalTime() const { return time_; }
    uint64_t getTotalFrames() const { return frames_; }

    /// Ends every scene and frees everything (tests and shutdown).
    void reset();

private:
    Director() = default;
    void drawUpright(Renderer& r);
    /// True when a scene was left (it stopped running).
    bool applyPendingScene();
    void claimMainThread() {
        std::thread::id none;
        mainThread_.compare_exchange_strong(none, std::this_thread::get_id());
    }

    std::unique_ptr<View> view_;
    Scene* running_ = nullptr;
    Scene* next_ = nullptr;
    Renderer* renderer_ = nullptr;
    bool animating_ = true;
    double interval_ = 1.0 / 60;
    float contentScale_ = 1;
    double time_ = 0;
    uint64_t frames_ = 0;
    EventDispatcher dispatcher_;
    Scheduler scheduler_;
    ActionManager actions_;

    struct Overlay {
        Node* node;
        uint64_t serial;
    };
    std::vector<Overlay> overlays_;
    uint64_t overlaySerial_ = 0;

    struct Work {
        std::string kind;  // empty: never coalesced
        std::function<void()> fn;
    };
    std::atomic<std::thread::id> mainThread_{};
    std::mutex workMutex_;
    std::vector<Work> work_;
    std::deque<std::function<void()>> input_;
};

}  // namespace eng
