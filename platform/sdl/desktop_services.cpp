// SPDX-License-Identifier: MIT
#include "desktop_services.h"

#include <SDL.h>
#include <pwd.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/CommanBridge.h"
#include "app/GameDialog.h"
#include "app/GrownUpGate.h"
#include "app/Language.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/native.h"

namespace desktop {

// --- host activity ---------------------------------------------------------------------------

void DesktopHost::install() {
    eng::native::registerStaticMethod(AppActivityClassName, "showApplovinFullAd", "()Z",
                                      [] { return int64_t(0); });  // the desktop has no ads
    // The call only raises a flag, which showPendingExit turns into the dialog. The closure keeps
    // a pointer to this host, so uninstall has to run before the host goes away.
    eng::native::registerStaticMethod(AppActivityClassName, "showExitPop", "()V", [this] {
        exitAsked_ = true;
        return int64_t(0);
    });
}

void DesktopHost::uninstall() {
    // Class, name and signature have to match those given in install.
    eng::native::unregisterStaticMethod(AppActivityClassName, "showApplovinFullAd", "()Z");
    eng::native::unregisterStaticMethod(AppActivityClassName, "showExitPop", "()V");
}

// Several requests made before this runs collapse into one question, since they all set the same
// flag.
void DesktopHost::showPendingExit() {
    if (!exitAsked_) return;
    // Cleared before the dialog opens, so a new request made while it is up is kept for a later
    // call.
    exitAsked_ = false;
    enum { kYes, kNo };
    // Return is "Yes", Escape "No".
    // TRANSLATORS: desktop window's question when the window is closed, and its two answers.
    tavrin::showGameDialog(tr("Do you want to quit?"), {trc("dialog", "Yes"), trc("dialog", "No")}, kYes, kNo,
                           [this](int answer) {
                               // Only records the choice; "No" leaves everything as it was.
                               if (answer == kYes) quitChosen_ = true;
                           });
}

// --- review prompt ---------------------------------------------------------------------------

void DesktopReview::showPrompt(bool /*force*/) { pending_ = true; }

// Shows the prompt asked for by showPrompt, at most once per request or run of requests. The
// listener hears that it is displayed before the dialog is opened.
void DesktopReview::showPending() {
    if (!pending_) return;
    pending_ = false;
    if (listener_) listener_->onPromptDisplayed();
    enum { kRate, kDecline, kLater };
    // Return is "Rate it"; Escape counts as "later".
    // TRANSLATORS: the review question (two lines of 560 pixels at 34) and its three answers.
    tavrin::showGameDialog(tr("Do you like Tavrin?\nPlease rate it!"),
                           {tr("Rate it"), tr("No, thanks"), tr("Remind me later")}, kRate, kLater,
                           [](int answer) {
                               // Looked up again when the answer comes, so the answer goes to the
                               // listener set at that moment, and is dropped if there is none.
                               eng::plugin::ReviewListener* l = eng::plugin::review().listener();
                               if (!l) return;
                               if (answer == kRate)
                                   l->onRate();
                               else if (answer == kDecline)
                                   l->onDeclineToRate();
                               else
                                   l->onRemindLater();
                           });
}

// --- analytics -------------------------------------------------------------------------------

void DesktopAnalytics::init() { eng::log("analytics: init"); }
// The session calls keep no state, so their order does not matter here.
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
    // Both closures hold their own copy of the link, because the gate may answer after this
    // function has returned and the caller's string is gone.
    tavrin::showGrownUpGate(
        [url] {
            // A failure here can only be logged, as the caller may already have its result.
            if (SDL_OpenURL(url.c_str()) != 0)
                eng::log("desktop: cannot open %s: %s", url.c_str(), SDL_GetError());
        },
        [url] { eng::log("desktop: the grown-ups' gate was not passed; %s not opened", url.c_str()); });
    // Means that the link was accepted and the gate asked, not that a browser has opened.
    return true;
}

// Tries three sources in turn and takes the first absolute path; with XDG_DATA_HOME=/data the
// result is /data/tavrin. The folder is only named here, not created.
std::string userDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/tavrin";  // relative values are ignored
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share/tavrin";
    // The account's passwd entry stands in when HOME is unset or relative.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        return std::string(pw->pw_dir) + "/.local/share/tavrin";
    // Callers have to check for the empty result before building a path on it, or the path would
    // start at the root.
    return {};
}

}  // namespace desktop
