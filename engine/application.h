// SPDX-License-Identifier: MIT
// The application object through which the engine hands control to the game.
#pragma once

namespace eng {

class Application {
public:
    Application();
    virtual ~Application();
    static Application* getInstance();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void setAnimationInterval(double interval);
    /// Asks for the render-surface attributes before the view exists.
    virtual void initGLContextAttrs() {}
};

}  // namespace eng
