// SPDX-License-Identifier: MIT
// The game's screens by name, so that screens reach each other without including each other.
// The ids, their class names and their order come from app/ScreenTable.h.
#pragma once
#include <cstddef>

#include "ScreenTable.h"

namespace eng {
class Scene;
}

enum class ScreenId {
#define TAVRIN_SCREEN_ID(id, cls, folder, pack) id,
    TAVRIN_SCREENS(TAVRIN_SCREEN_ID)
#undef TAVRIN_SCREEN_ID
};

/// Every screen id, in the table's order.
inline constexpr ScreenId kAllScreens[] = {
#define TAVRIN_SCREEN_ENTRY(id, cls, folder, pack) ScreenId::id,
    TAVRIN_SCREENS(TAVRIN_SCREEN_ENTRY)
#undef TAVRIN_SCREEN_ENTRY
};

/// The class name of screen `id`, as QA scripts know it ("Main_Screen").
constexpr const char* screenClassName(ScreenId id) {
    switch (id) {
#define TAVRIN_SCREEN_NAME(id, cls, folder, pack) \
    case ScreenId::id:                            \
        return #cls;
        TAVRIN_SCREENS(TAVRIN_SCREEN_NAME)
#undef TAVRIN_SCREEN_NAME
    }
    return "";
}

/// A new scene holding a new screen `id` (screens/registry.cpp maps ids to screens).
eng::Scene* sceneFor(ScreenId id);

/// Replaces the running scene with a new screen `id` inside a fade of `fadeSeconds` through
/// black; 0 replaces it at once, without a fade.
void switchTo(ScreenId id, double fadeSeconds);
