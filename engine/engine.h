// SPDX-License-Identifier: MIT
// The engine's state in one object: the director, the audio engine, the texture cache, the
// store, the plug-ins, the text shaper, the auto-release pool, the application object, the
// text-input handler and the game objects that live as long as these. Every `instance()`
// accessor (Director::instance(), Store::instance(), ...) forwards to the current engine.
//
// A platform's runGame() takes the current engine (the one host calls before the launch may
// already have made) and shuts it down at the end; a test gets a new one per test. Shutting
// down undoes everything in order: the scenes, the game's objects, the pooled objects, the
// pictures, the application object, then the services.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace eng {

class Application;
class AudioEngine;
class AutoreleasePool;
class Director;
class Store;
class TextureCache;
namespace plugin {
class AdService;
class Analytics;
class ReviewPrompt;
using UrlOpener = bool (*)(const std::string& url);
}  // namespace plugin
namespace text {
class Shaper;
}

class Engine {
public:
    /// The engine in use; one is made on first use (from any thread) when there is none.
    static Engine& current();
    /// Shuts the current engine down and drops it (nothing when there is none); the next
    /// current() makes a new one. Main thread, with no other thread using the engine.
    static void shutDown();

    Director& director() { return *director_; }
    AudioEngine& audio() { return *audio_; }
    TextureCache& textures() { return *textures_; }
    AutoreleasePool& pool() { return *pool_; }
    std::unique_ptr<Store>& store() { return store_; }
    std::unique_ptr<plugin::AdService>& ads() { return ads_; }
    std::unique_ptr<plugin::ReviewPrompt>& review() { return review_; }
    std::unique_ptr<plugin::Analytics>& analytics() { return analytics_; }
    std::atomic<plugin::UrlOpener>& urlOpener() { return urlOpener_; }
    std::unique_ptr<text::Shaper>& shaper() { return shaper_; }
    /// Whether the game's texts read right to left (text::setRightToLeft).
    bool& rightToLeft() { return rightToLeft_; }
    /// The text-input handler (engine/textbox.h, textinput::setHandler).
    void (*&textInputHandler())(bool) { return textInput_; }
    /// The application object: set by its constructor, deleted at shutdown.
    Application*& application() { return app_; }

    /// A game object of type T that lives as long as this engine: made by `make` on first use,
    /// let go by `drop` at shutdown, after the scenes and before the pooled objects.
    template <class T>
    T* keep(T* (*make)(), void (*drop)(T*)) {
        for (const Kept& k : kept_)
            if (*k.type == typeid(T)) return static_cast<T*>(k.object);
        T* object = make();
        if (object) kept_.push_back({&typeid(T), object, [drop](void* o) { drop(static_cast<T*>(o)); }});
        return object;
    }

    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

private:
    Engine();
    ~Engine();

    struct Kept {
        const std::type_info* type;
        void* object;
        std::function<void(void*)> drop;
    };

    std::unique_ptr<Store> store_;
    std::unique_ptr<plugin::AdService> ads_;
    std::unique_ptr<plugin::ReviewPrompt> review_;
    std::unique_ptr<plugin::Analytics> analytics_;
    std::atomic<plugin::UrlOpener> urlOpener_;
    std::unique_ptr<text::Shaper> shaper_;
    bool rightToLeft_ = false;
    void (*textInput_)(bool) = nullptr;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<AudioEngine> audio_;
    std::unique_ptr<AutoreleasePool> pool_;
    std::unique_ptr<Director> director_;
    Application* app_ = nullptr;
    std::vector<Kept> kept_;
};

}  // namespace eng
