// SPDX-License-Identifier: MIT
// The host activity and the plug-in kit on the desktop: no ads, native dialogs for the exit
// question and the review prompt, analytics into the debug log, links in the browser.
//
// The dialogs are modal, so they are not shown from inside a frame: the host and the review
// prompt only note the request, and the window loop shows it between frames.
#pragma once
#include <SDL.h>

#include <string>

#include "engine/plugin.h"

namespace desktop {

/// "showApplovinFullAd" "()Z" (answers false) and "showExitPop" "()V" on the host activity.
class DesktopHost {
public:
    void install();
    void uninstall();
    /// Shows the exit question if one was asked since the last call; true when the player
    /// chose to quit.
    bool askPendingExit(SDL_Window* parent);

private:
    bool exitAsked_ = false;
};

/// The review prompt as a dialog with three answers.
class DesktopReview : public eng::plugin::ReviewPrompt {
public:
    void showPrompt(bool force) override;
    /// Shows the prompt if one was asked for; the answer reaches the listener in the next frame.
    void showPending(SDL_Window* parent);

private:
    bool pending_ = false;
};

/// Analytics that stay on the machine: every call is a debug-log line.
class DesktopAnalytics : public eng::plugin::Analytics {
public:
    void init() override;
    void startSession() override;
    void stopSession() override;
    void enableAdvertisingIdCollection(bool on) override;
    void logScreenView(const std::string& name) override;
    void dispatch() override;
};

/// Opens an http(s) link in the user's browser through SDL (never a shell).
bool openUrl(const std::string& url);

/// The saved-game folder: $XDG_DATA_HOME/tavrin if that is an absolute path, else
/// ~/.local/share/tavrin. Empty when there is no home folder.
std::string userDataDir();

}  // namespace desktop
