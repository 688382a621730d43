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
    /// The launch in steps, for a platform that runs each in a task of its own: step `i` (from 0)
    /// does its part and says whether another follows. The steps in order are
    /// applicationDidFinishLaunching; by default it is the one step.
    virtual bool launchStep(int i) {
        if (i == 0) applicationDidFinishLaunching();
        return false;
    }
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void setAnimationInterval(double interval);
    /// Asks for the render-surface attributes before the view exists.
    virtual void initGLContextAttrs() {}
};

}  // namespace eng
