// SPDX-License-Identifier: MIT
#include "desktop_services.h"

#include <pwd.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/CommanBridge.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/native.h"

namespace desktop {

namespace {

/// The button the player pressed, or -1 when the dialog could not be shown or was closed.
int showDialog(SDL_Window* parent, const char* title, const char* message,
               const SDL_MessageBoxButtonData* buttons, int count) {
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.window = parent;
    box.title = title;
    box.message = message;
    box.numbuttons = count;
    box.buttons = buttons;
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        std::fprintf(stderr, "tavrin: cannot show the dialog \"%s\": %s\n", message, SDL_GetError());
        return -1;
    }
    return pressed;
}

}  // namespace

// --- host activity ---------------------------------------------------------------------------

void DesktopHost::install() {
    eng::native::registerStaticMethod(AppActivityClassName, "showApplovinFullAd", "()Z",
                                      [] { return int64_t(0); });  // the desktop has no ads
    eng::native::registerStaticMethod(AppActivityClassName, "showExitPop", "()V", [this] {
        exitAsked_ = true;
        return int64_t(0);
    });
}

void DesktopHost::uninstall() {
    eng::native::unregisterStaticMethod(AppActivityClassName, "showApplovinFullAd", "()Z");
    eng::native::unregisterStaticMethod(AppActivityClassName, "showExitPop", "()V");
}

bool DesktopHost::askPendingExit(SDL_Window* parent) {
    if (!exitAsked_) return false;
    exitAsked_ = false;
    enum { kYes = 1, kNo = 0 };
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kYes, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kNo, "No"},
    };
    return showDialog(parent, "Quit Tavrin", "Do you want to quit?", buttons, 2) == kYes;
}

// --- review prompt ---------------------------------------------------------------------------

void DesktopReview::showPrompt(bool /*force*/) { pending_ = true; }

void DesktopReview::showPending(SDL_Window* parent) {
    if (!pending_) return;
    pending_ = false;
    eng::plugin::ReviewListener* l = listener_;
    eng::Director& d = eng::Director::instance();
    if (l) d.performInMainThread([l] { l->onPromptDisplayed(); });
    enum { kRate, kDecline, kLater };
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kRate, "Rate it"},
        {0, kDecline, "No, thanks"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kLater, "Remind me later"},
    };
    const int answer = showDialog(parent, "Rate Tavrin", "Do you like Tavrin? Please rate it!", buttons, 3);
    if (!l) return;
    // A dialog closed without an answer counts as "later".
    switch (answer) {
        case kRate:
            d.performInMainThread([l] { l->onRate(); });
            break;
        case kDecline:
            d.performInMainThread([l] { l->onDeclineToRate(); });
            break;
        default:
            d.performInMainThread([l] { l->onRemindLater(); });
            break;
    }
}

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
    if (strncasecmp(url.c_str(), "https://", 8) != 0 && strncasecmp(url.c_str(), "http://", 7) != 0) {
        eng::log("desktop: not a web link, not opened: %s", url.c_str());
        return false;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        eng::log("desktop: cannot open %s: %s", url.c_str(), SDL_GetError());
        return false;
    }
    return true;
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
