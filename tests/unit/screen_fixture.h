// SPDX-License-Identifier: MIT
// A clean engine with the game's design size, an empty memory store and silent audio, for
// running one screen as the first scene and tapping it at design points.
#pragma once
#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/GameApp.h"
#include "engine/audio.h"
#include "engine/layer.h"
#include "engine/store.h"
#include "engine/texture.h"
#include "engine_fixture.h"

class ScreenTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        screenSize = {768, 1024};
        eng::Store::setInstance(nullptr);  // a fresh, empty store
        eng::AudioEngine::instance().reset();
    }
    void TearDown() override {
        EngineTest::TearDown();
        eng::TextureCache::instance().clear();
        eng::Store::setInstance(nullptr);
        eng::AudioEngine::instance().reset();
    }

    /// One touch down and up at a design point; one frame passes.
    void tap(float x, float y) {
        const eng::Vec2 px = director().getView()->designToView({x, y});
        director().queueTouches(eng::TouchPhase::Began, {{0, px}});
        director().queueTouches(eng::TouchPhase::Ended, {{0, px}});
        frames(1);
    }
    void wait(double seconds) { frames(int(seconds * 60 + 0.5)); }
    /// Effects played since the last call.
    std::vector<std::string> sounds() { return eng::AudioEngine::instance().takePlayedEffects(); }

    /// The screen that is or will be shown once the pending switch is done.
    eng::Node* nextScreen() {
        eng::Scene* s = director().getCurrentScreenScene();
        return s && !s->getChildren().empty() ? s->getChildren().front() : nullptr;
    }
    /// Frames from the input's frame until the fade is over.
    int fadeFrames() {
        int n = 0;
        while (director().isInTransition() && n < 600) {
            frames(1);
            ++n;
        }
        return n;
    }
    /// The node's C++ class name, as QA scripts know a screen by.
    static std::string className(const eng::Node* n) {
        int status = 0;
        char* name = abi::__cxa_demangle(typeid(*n).name(), nullptr, nullptr, &status);
        std::string out = status == 0 && name ? name : typeid(*n).name();
        std::free(name);
        return out;
    }
    template <class T>
    static bool is(eng::Node* n) {
        return dynamic_cast<T*>(n) != nullptr;
    }
};
