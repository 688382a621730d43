// SPDX-License-Identifier: MIT
// Intrusive reference counting and the per-frame auto-release pool.
//
// A factory returns an object with one reference owned by the pool; a parent that adopts it
// retains it. The pool releases its references at the end of the frame, so an object nobody
// adopted dies then, and an object released by its parent mid-frame (via autorelease) lives
// until the end of the frame: destruction never happens under a running callback.
#pragma once
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace eng {

class Ref {
public:
    Ref();
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain() { ++refs_; }
    /// Deletes the object when the last reference goes.
    void release();
    /// Hands one reference to the current frame's pool.
    Ref* autorelease();
    int32_t referenceCount() const { return refs_; }

    /// Number of live Ref objects (for leak checks in tests).
    static int64_t liveObjects();

private:
    int32_t refs_ = 1;
};

class AutoreleasePool {
public:
    static AutoreleasePool& instance();
    void add(Ref* r) { objects_.push_back(r); }
    /// Releases every pooled reference; objects pooled while draining are drained too.
    void drain();
    bool contains(const Ref* r) const;
    size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
};

/// Factory helper: `T::create()` style construction that calls `init()`; null when init fails.
template <class T, class... Args>
T* makeAutoreleased(Args&&... args) {
    T* obj = new (std::nothrow) T(static_cast<Args&&>(args)...);
    if (!obj) return nullptr;
    if (!obj->init()) {
        obj->release();
        return nullptr;
    }
    obj->autorelease();
    return obj;
}

}  // namespace eng
