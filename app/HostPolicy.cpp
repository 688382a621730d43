// SPDX-License-Identifier: MIT
#include "HostPolicy.h"

#include <memory>
#include <utility>

#include "CommanBridge.h"
#include "GameDialog.h"
#include "GrownUpGate.h"
#include "Language.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/native.h"

namespace tavrin::policy {

namespace {

// Stands in for the host on the desktop and the web by hooking into the engine's native-method and
// plugin tables. install() keeps the platform's primitives and registers handlers; the game's
// later calls arrive through those handlers, and gPrimitives is read only when a player has
// answered. gQuitAsked links the "showExitPop" handler with the dialog's answer, so one quit
// question is pending at a time. uninstall() empties both, so an answer that comes after it ends
// nothing and opens nothing.
Primitives gPrimitives;
bool gQuitAsked = false;  // the quit question is waiting or up: a new ask is ignored

class SilentReview : public eng::plugin::ReviewPrompt {
public:
    void showPrompt(bool /*force*/) override {
        eng::log("review prompt: answered later, nothing shown");
        // The answer comes in the next frame, as after a prompt that was shown.
        eng::Director::instance().performInMainThread([] {
            // The listener is looked up when the frame runs, not when the prompt is asked for, so
            // one removed in between is not called.
            if (eng::plugin::ReviewListener* l = eng::plugin::review().listener()) l->onRemindLater();
        });
    }
};

// Over the screen that asked: a fade still running waits a frame.
void askQuitWhenStill() {
    eng::Director& d = eng::Director::instance();
    if (d.isInTransition()) {
        // Queues itself again until the fade is over; gQuitAsked stays true meanwhile, so repeated
        // Back presses add no second question.
        d.performInMainThread(&askQuitWhenStill);
        return;
    }
    enum { kYes, kNo };
    // TRANSLATORS: the question on Back (Escape) on the main menu, and its two answers.
    showGameDialog(tr("Do you want to quit?"), {trc("dialog", "Yes"), trc("dialog", "No")}, kYes, kNo,
                   [](int answer) {
                       // Cleared for either answer, so that after "No" the question can be asked
                       // again. The test of quit matters because calling an empty std::function
                       // throws.
                       gQuitAsked = false;
                       if (answer == kYes && gPrimitives.quit) gPrimitives.quit();
                   });
}

// True means that the gate was put up, not that the link opened: the answer comes later, and a
// failure to open is then only logged. The url is captured by value because it must outlive this
// call.
bool openBehindGate(const std::string& url) {
    if (!isWebUrl(url)) {
        eng::log("not a web link, not opened: %s", url.c_str());
        return false;
    }
    showGrownUpGate(
        [url] {
            if (!gPrimitives.openWebUrl || !gPrimitives.openWebUrl(url))
                eng::log("cannot open %s", url.c_str());
        },
        [url] { eng::log("the grown-ups' gate was not passed; %s not opened", url.c_str()); });
    return true;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool startsCaseBlind(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (lower(s[i]) != prefix[i]) return false;
    return true;
}

}  // namespace

bool isWebUrl(std::string_view url) {
    return startsCaseBlind(url, "https://") || startsCaseBlind(url, "http://");
}

std::unique_ptr<eng::plugin::ReviewPrompt> makeSilentReview() { return std::make_unique<SilentReview>(); }

void install(Primitives primitives) {
    gPrimitives = std::move(primitives);
    gQuitAsked = false;
    eng::native::registerStaticMethod(AppActivityClassName, "showApplovinFullAd", "()Z",
                                      [] { return int64_t(0); });
    eng::native::registerStaticMethod(AppActivityClassName, "showExitPop", "()V", [] {
        if (!gQuitAsked) {
            gQuitAsked = true;
            askQuitWhenStill();
        }
        return int64_t(0);
    });
    eng::plugin::install(makeSilentReview());
    eng::plugin::setUrlOpener(&openBehindGate);
}

void uninstall() {
    // Name and signature must be the same as in install() to name the same entries.
    eng::native::unregisterStaticMethod(AppActivityClassName, "showApplovinFullAd", "()Z");
    eng::native::unregisterStaticMethod(AppActivityClassName, "showExitPop", "()V");
    eng::plugin::install(std::unique_ptr<eng::plugin::ReviewPrompt>());
    eng::plugin::setUrlOpener(nullptr);
    gPrimitives = {};
    gQuitAsked = false;
}

}  // namespace tavrin::policy
