// SPDX-License-Identifier: MIT
// The questions the game asks where no host activity asks them (the desktop and the web): the
// quit question, the review prompt and the grown-ups' gate before a link. Their texts, order,
// timing and the link check live here only; the platform gives primitives: end the game, open
// an http(s) URL.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "engine/plugin.h"

namespace tavrin::policy {

/// What the platform does once the game has decided.
struct Primitives {
    /// Ends the game (the player answered "Yes" to the quit question).
    std::function<void()> quit;
    /// Opens an http(s) URL outside the game; it is only ever given one. Null: nothing opens.
    eng::plugin::UrlOpener openWebUrl = nullptr;
};

/// Takes the host activity's place: "showApplovinFullAd" answers false (no ads) and
/// "showExitPop" asks the quit question, over the screen that asked once no fade runs (Return is
/// "Yes", Back "No"); the review prompt answers "later" in the next frame without showing
/// anything (the player is a child: no grown-ups' question over play); a link opens only when it
/// is a web link and a grown-up passed the gate. Call on the main thread before the launch.
void install(Primitives primitives);
/// Undoes install(): the host methods, the review prompt and the link opener go.
void uninstall();

/// True for an http:// or https:// URL, the scheme in any case.
bool isWebUrl(std::string_view url);

/// The review prompt that answers "later" without a dialog, for a platform that installs the
/// questions itself (install() sets it up).
std::unique_ptr<eng::plugin::ReviewPrompt> makeSilentReview();

}  // namespace tavrin::policy
