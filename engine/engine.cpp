// SPDX-License-Identifier: MIT
#include "engine.h"

#include <mutex>

#include "application.h"
#include "audio.h"
#include "director.h"
#include "plugin.h"
#include "ref.h"
#include "store.h"
#include "text_shaper.h"
#include "texture.h"

namespace eng {

namespace {

// Makes, hands out and tears down the one current engine. It is built on first use under a mutex
// with default services, and the destructor takes it apart in order while the pointer still leads
// to it.
std::atomic<Engine*> gCurrent{nullptr};
std::mutex gMaking;

bool openNothing(const std::string&) { return false; }

}  // namespace

Engine::Engine()
    : store_(std::make_unique<MemoryStore>()),
      ads_(std::make_unique<plugin::AdService>()),
      review_(std::make_unique<plugin::ReviewPrompt>()),
      analytics_(std::make_unique<plugin::Analytics>()),
      urlOpener_(&openNothing),
      textures_(std::make_unique<TextureCache>()),
      audio_(std::make_unique<AudioEngine>()),
      pool_(std::make_unique<AutoreleasePool>()),
      director_(new Director()) {}

Engine::~Engine() {
    // Still the current engine here: whatever is torn down may call back into it.
    director_->reset();
    // Dropped newest first, so an object can still use those kept before it. Each is popped before
    // its drop runs, and the loop also takes in anything a drop adds.
    while (!kept_.empty()) {
        Kept k = std::move(kept_.back());
        kept_.pop_back();
        k.drop(k.object);
    }
    pool_->drain();
    textures_->clear();
    pool_->drain();
    delete app_;  // its destructor clears app_
    app_ = nullptr;
    audio_->setBackend(nullptr);
    director_.reset();
}

Engine& Engine::current() {
    if (Engine* e = gCurrent.load(std::memory_order_acquire)) return *e;
    std::lock_guard<std::mutex> lock(gMaking);
    // Looked up again under the lock, as another thread may have made the engine since the first
    // load.
    Engine* e = gCurrent.load(std::memory_order_acquire);
    if (!e) {
        e = new Engine();
        gCurrent.store(e, std::memory_order_release);
    }
    return *e;
}

void Engine::shutDown() {
    Engine* e = gCurrent.load(std::memory_order_acquire);
    if (!e) return;
    delete e;
    gCurrent.store(nullptr, std::memory_order_release);
}

}  // namespace eng
