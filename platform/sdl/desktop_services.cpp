// SPDX-License-Identifier: MIT
#include "desktop_services.h"

#include <SDL.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "engine/log.h"

namespace desktop {

// --- analytics -------------------------------------------------------------------------------

void DesktopAnalytics::init() { eng::log("analytics: init"); }
void DesktopAnalytics::startSession() { eng::log("analytics: session started"); }
void DesktopAnalytics::stopSession() { eng::log("analytics: session stopped"); }
void DesktopAnalytics::enableAdvertisingIdCollection(bool on) {
    eng::log("analytics: advertising id collection %s", on ? "on" : "off");
}
void DesktopAnalytics::logScreenView(const std::string& name) {
    eng::log("analytics: screen view %s", name.c_str());
}
void DesktopAnalytics::dispatch() { eng::log("analytics: dispatch"); }

// --- links and folders -----------------------------------------------------------------------

bool openUrl(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    eng::log("desktop: cannot open %s: %s", url.c_str(), SDL_GetError());
    return false;
}

std::string userDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/tavrin";  // relative values are ignored
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share/tavrin";
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        return std::string(pw->pw_dir) + "/.local/share/tavrin";
    return {};
}

}  // namespace desktop
