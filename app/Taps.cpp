// SPDX-License-Identifier: MIT
#include "Taps.h"

#include <algorithm>

#include "ScreenFrame.h"
#include "engine/action.h"
#include "engine/director.h"
#include "engine/node.h"

namespace taps {

// Only the time is noted and nothing is queued; a keep() of the same key less than kBounce later
// is then dropped.
void KeptTaps::taken(int key, double now) { lastTap_[key] = now; }

bool KeptTaps::keep(int key, double now) {
    auto last = lastTap_.find(key);
    // A dropped tap leaves lastTap_ alone, so the wait runs from the last tap that counted: of
    // taps kept at 0, 0.2 and 0.3 s, only the middle one goes.
    if (last != lastTap_.end() && now - last->second < kBounce) return false;
    lastTap_[key] = now;
    kept_.push_back(key);
    return true;
}

int KeptTaps::next() {
    if (kept_.empty()) return -1;
    const int key = kept_.front();
    kept_.pop_front();
    return key;
}

namespace {

// Nodes wiggling now, with the time their wiggle ends: a tap during a wiggle starts no other.
std::map<const eng::Node*, double>& wiggling() {
    static std::map<const eng::Node*, double> nodes;
    return nodes;
}

constexpr double kWiggleStep = 0.06;
constexpr float kWiggleDegrees = 7;

}  // namespace

void answerIgnored(eng::Node* node) {
    using namespace eng;
    if (!node) return;
    const double now = Director::instance().getTotalTime();
    auto& nodes = wiggling();
    // Ended wiggles go first, so the check below finds running ones only.
    for (auto it = nodes.begin(); it != nodes.end();)
        it = it->second <= now ? nodes.erase(it) : std::next(it);
    if (nodes.count(node)) return;
    // The turns below last 1 + 2 + 1 steps, 0.24 s; change both together.
    nodes[node] = now + 4 * kWiggleStep;
    playEffect("soft_tap.mp3");
    // The turns are absolute, so a wiggle begun midway would take a tilted angle as its rest.
    const float r = node->getRotation();
    node->runAction(Sequence::create({RotateTo::create(kWiggleStep, r + kWiggleDegrees),
                                      RotateTo::create(2 * kWiggleStep, r - kWiggleDegrees),
                                      RotateTo::create(kWiggleStep, r)}));
}

eng::Rect atLeastFingerSize(eng::Rect r) {
    // 20 x 60 at (100, 100) becomes 44 x 60 at (88, 100).
    const float w = std::max(r.size.width, kMinTarget), h = std::max(r.size.height, kMinTarget);
    const float cx = r.origin.x + r.size.width / 2, cy = r.origin.y + r.size.height / 2;
    return {cx - w / 2, cy - h / 2, w, h};
}

eng::Rect hitArea(const eng::Node* node) { return atLeastFingerSize(node->getBoundingBox()); }

}  // namespace taps
