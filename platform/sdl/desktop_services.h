// SPDX-License-Identifier: MIT
// The host activity and the plug-in kit on the desktop: no ads, the game's own dialogs for the
// exit question and the review prompt, analytics into the debug log, links in the browser
// behind the grown-ups' gate.
//
// The host and the review prompt only note a request; the window loop shows its dialog after
// the frame, once no fade runs, so the screen that asked is the one behind it. The dialogs are
// drawn by the game over the running game, so the frame loop never stops under them.
#pragma once
#include <string>

#include "engine/plugin.h"

namespace desktop {

/// "showApplovinFullAd" "()Z" (answers false) and "showExitPop" "()V" on the host activity.
class DesktopHost {
public:
    void install();
    void uninstall();
    /// Shows the exit question if one was asked since the last call.
    void showPendingExit();
    /// True once the player answered the exit question with "Yes".
    bool quitChosen() const { return quitChosen_; }

private:
    bool exitAsked_ = false;
    bool quitChosen_ = false;
};

/// The review prompt as a dialog with three answers.
class DesktopReview : public eng::plugin::ReviewPrompt {
public:
    void showPrompt(bool force) override;
    /// Shows the prompt if one was asked for; the answer reaches the listener when it is given.
    void showPending();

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

/// Opens an http(s) link in the user's browser through SDL (never a shell), once a grown-up
/// has passed the gate. True when the link is a web link (the gate is shown).
bool openUrl(const std::string& url);

/// The saved-game folder: $XDG_DATA_HOME/tavrin if that is an absolute path, else
/// ~/.local/share/tavrin. Empty when there is no home folder.
std::string userDataDir();

}  // namespace desktop
