// SPDX-License-Identifier: MIT
// What every screen shares: design-space helpers, the press effect, the factories and the
// screen switch.
#pragma once
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <typeinfo>

#include "app/ScreenId.h"
#include "engine/assets.h"
#include "engine/director.h"
#include "engine/layer.h"
#include "engine/store.h"

/// Design x / y to screen units, from screenSize (portrait 768 x 1024 or landscape).
float designX(float x);
float designY(float y);
/// (designX(1) + designY(1)) / 2.
float designScale();

namespace eng {
class Action;
class Label;
class Sprite;
}  // namespace eng

/// The font of the game's labels (a system font name; the bundled font stands in for it).
inline constexpr const char* kGameFont = "Arial Rounded MT Bold";

/// The screen position of design point (x, y).
eng::Vec2 at(float x, float y);
/// The design x of a place whose side follows the reading direction (a back arrow, the first
/// of a row of numbered buttons): `x` as it is, mirrored (768 - x) in a game that reads right
/// to left.
float readingX(float x);
/// A sprite of `file` at `pos`, scaled by designScale(), added to `parent` at z-order 0.
eng::Sprite* addSprite(eng::Node* parent, const char* file, eng::Vec2 pos);

/// A label of `text` in the game font at `size` and `pos`, its text in `colour`, shown or
/// hidden, at most `maxWidth` wide (0: any width; see eng::Label::setMaxWidth), added to
/// `parent` at z-order 0.
eng::Label* addLabel(eng::Node* parent, const std::string& text, float size, eng::Vec2 pos,
                     bool visible = true, eng::Color3B colour = {255, 255, 255}, float maxWidth = 0);

/// The debug line of a touch move: "x=%3.0f,y=%3.0f" with the point in the screen's space.
void logTouchMoved(eng::Vec2 p);

/// A cloud's drift for ever: to `left` in `firstMove` s, jump to `right`, wait 0.3 s, cross to
/// `left` in `crossing` s.
eng::Action* cloudDrift(eng::Vec2 left, eng::Vec2 right, double firstMove, double crossing);

/// Squeeze to 0.9 of the design factors in 0.2 s and back in 0.2 s.
void pressEffect(eng::Node* node);

/// Plays an effect with no loop, pitch 1, pan 0, gain 1 (the effects volume decides).
void playEffect(const char* file);

/// The persistent store; every write is followed by a flush.
eng::Store& store();
/// Sets one value and saves it (inside a transaction: when the transaction ends).
void storeBool(const char* key, bool v);
void storeInt(const char* key, int v);
void storeFloat(const char* key, float v);
/// Key of a "%d" family, e.g. indexedKey("Pssword_%d", 2) == "Pssword_2".
std::string indexedKey(const char* fmt, int i);

/// A screen: a layer with the touch lock its taps share. While `touchLocked` is set, the
/// screen's buttons take no taps.
class ScreenLayer : public eng::Layer {
public:
    /// Drawn for a phone turned on its side (the shop): a landscape window shows it turned.
    bool isDrawnSideways() const { return drawnSideways; }

    /// Touches back on (the lock's timer, under the key "touch_true").
    void touch_true() {
        touchLocked = false;
        touchesBackOn();
    }

protected:
    /// Called when the lock's timer has turned touches back on (a keypad applies a kept tap).
    virtual void touchesBackOn() {}
    /// Touches off now and back on after `seconds`; a release already pending keeps its time.
    void lock(double seconds);
    /// Touches back on after `seconds`, without turning them off now.
    void unlockAfter(double seconds);

    bool touchLocked = false;
    bool drawnSideways = false;
};

/// True when the screen drawn now (the one a fade shows at this moment) is drawn sideways.
bool shownScreenDrawnSideways();

/// Allocates without throwing, zero-fills, constructs and builds a screen; null if the
/// allocation or the build step fails. The screen is handed to the auto-release pool.
template <class T>
T* createScreen() {
    void* mem = ::operator new(sizeof(T), std::nothrow);
    if (!mem) return nullptr;
    std::memset(mem, 0, sizeof(T));
    T* screen = new (mem) T();
    if (!screen->init()) {
        screen->release();
        return nullptr;
    }
    screen->autorelease();
    return screen;
}

/// A scene that stands in for a screen whose files are still on their way (see
/// eng::assets::screenReady): it shows nothing of its own and, once it runs and the files are
/// there, replaces itself with make() at once.
eng::Scene* waitForScreen(const char* screenType, eng::Scene* (*make)());

/// A new scene holding a new screen as its only child (a scene without a child if the
/// screen's factory fails); while the screen's files are not at hand, a waiting scene for it.
template <class T>
eng::Scene* createScreenScene() {
    if (!eng::assets::screenReady(typeid(T).name()))
        return waitForScreen(typeid(T).name(), &createScreenScene<T>);
    eng::Scene* scene = eng::Scene::create();
    if (!scene) return nullptr;
    if (T* screen = T::create()) scene->addChild(screen, 0);
    return scene;
}
