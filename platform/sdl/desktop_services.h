// SPDX-License-Identifier: MIT
// The desktop's primitives for the game: analytics into the debug log, a link in the user's
// browser, the saved-game folder. The questions before quitting and before a link are the
// game's own.
#pragma once
#include <string>

#include "engine/plugin.h"

namespace desktop {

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

/// Opens an http(s) link in the user's browser through SDL (never a shell). False, with a log
/// line, when SDL cannot.
bool openUrl(const std::string& url);

/// The saved-game folder: $XDG_DATA_HOME/tavrin if that is an absolute path, else
/// ~/.local/share/tavrin. Empty when there is no home folder.
std::string userDataDir();

}  // namespace desktop
