// SPDX-License-Identifier: MIT
#include "ref.h"

#include <algorithm>
#include <atomic>

#include "engine.h"

namespace eng {

namespace {
std::atomic<int64_t> gLive{0};
}

int64_t Ref::liveObjects() { return gLive.load(); }

void Ref::release() {
    assert(refs_ > 0);
    if (--refs_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::instance() { return Engine::current().pool(); }

void AutoreleasePool::drain() {
    // Releasing can free objects whose destructors pool more objects: loop until empty.
    while (!objects_.empty()) {
        std::vector<Ref*> batch;
        batch.swap(objects_);
        for (Ref* r : batch) r->release();
    }
}

bool AutoreleasePool::contains(const Ref* r) const {
    return std::find(objects_.begin(), objects_.end(), r) != objects_.end();
}

}  // namespace eng

namespace eng {
Ref::Ref() { ++gLive; }
Ref::~Ref() { --gLive; }
}  // namespace eng
