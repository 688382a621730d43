// SPDX-License-Identifier: MIT
// The game's application object and the program-wide switches.
#pragma once
#include "engine/application.h"
#include "engine/math.h"

/// The design screen size, 768 x 1024 once launched.
extern eng::Size screenSize;
/// The music and sound-effect switches as last applied.
extern bool isMusicOn;
extern bool isSoundOn;

class GameApp : public eng::Application {
public:
    GameApp() = default;
    ~GameApp() override;
    bool applicationDidFinishLaunching() override;
    bool launchStep(int i) override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void initGLContextAttrs() override;

    /// Any value other than 0.0 means on.
    static void setMusicStatus(float value);
    static void setSoundStatus(float value);
};

/// Start entry, called once by the host's native glue before the engine starts: logs one
/// line under the tag "main" and creates the GameApp object.
extern "C" void tavrin_start(void* hostEnv);
