// SPDX-License-Identifier: MIT
// What a platform provides, and the one launch - loop - shutdown that every platform runs.
//
// A platform fills a Services record and gives a Loop; runGame() then installs the services,
// launches the game as a host would, hands over to the loop and, when the loop ends, shuts the
// game down and takes the services away again, in reverse order. Headless (platform/headless),
// desktop (platform/sdl) and web (platform/web) are the implementations; platform/null is the
// template a new one starts from. A platform gives primitives only (end the game, open an
// http(s) URL, draw, sound, input): every question the game asks is the game's own.
//
// Threads: runGame's thread is the main thread. Input (Director::queueTouches, queueKey,
// queueText, queueTextBackspace, queueTextReturn) is queued on it only (debug builds assert
// this); another thread hands work over with Director::performInMainThread. The host entries
// (hostEntry) may be called from any thread.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/math.h"
#include "engine/native.h"
#include "engine/plugin.h"
#include "engine/store.h"
#include "engine/text_shaper.h"

namespace platform {

/// The services a platform hands to the game before it launches.
struct Services {
    // --- assets --------------------------------------------------------------------------
    /// Folder of the game's pictures, sounds and fonts; empty: the engine's root stays as it is
    /// (eng::assets::setRoot, or its own search).
    std::string assetRoot;

    // --- log sinks -------------------------------------------------------------------------
    /// Routes the debug log and the platform log (engine/log.h); null: they are dropped.
    std::function<void()> installLogSinks;

    // --- asset reader ----------------------------------------------------------------------
    /// Reads every file the engine opens (pictures, sounds, fonts, particles, catalogues) along
    /// the search path language, currency, base; null: the engine's folder reader.
    std::unique_ptr<eng::assets::Reader> assets;

    // --- game language ---------------------------------------------------------------------
    /// BCP 47 tags of the languages wanted, best first: `--lang`, then the system's (desktop
    /// environment, the browser's navigator.languages). Empty: the saved choice, else English.
    std::vector<std::string> languages;
    /// True when the first of `languages` was asked for on this run (`--lang`): it wins over
    /// the choice saved in the grown-ups' corner and is not saved.
    bool languageForced = false;

    // --- store -----------------------------------------------------------------------------
    /// Where the saved game lives; null: a memory store (nothing survives the run).
    std::unique_ptr<eng::Store> store;

    // --- seed ------------------------------------------------------------------------------
    /// Seed of the game's random numbers; none: the engine's fixed default sequence.
    std::optional<uint64_t> seed;

    // --- host activity ---------------------------------------------------------------------
    /// Registers the host activity's static methods (engine/native.h, on hostActivityClass())
    /// for a platform that stands for a host activity (headless). Null: there is none, and the
    /// game asks its own questions: the quit question (then `quit`), no ads, the review prompt
    /// answered "later" without a dialog, links behind the grown-ups' gate (then `openUrl`).
    std::function<void()> installHost;
    /// Unregisters them at shutdown.
    std::function<void()> uninstallHost;
    /// The host activity's review prompt (engine/plugin.h); null: one that shows nothing. Used
    /// only with installHost.
    std::unique_ptr<eng::plugin::ReviewPrompt> review;

    // --- primitives ------------------------------------------------------------------------
    /// Ends the game once the player chose to quit (without installHost); null: it goes on.
    std::function<void()> quit;
    /// Opens a link outside the game (never through a shell); null: links open nowhere.
    /// Without installHost the game calls it only for an http(s) URL a grown-up let through.
    eng::plugin::UrlOpener openUrl = nullptr;

    // --- analytics sink --------------------------------------------------------------------
    /// Where screen views and sessions go; nothing may leave the machine. Null: dropped.
    std::unique_ptr<eng::plugin::Analytics> analytics;

    // --- text shaper -----------------------------------------------------------------------
    /// Draws what the game font cannot (other scripts, emoji) for the text box
    /// (engine/text_shaper.h); null: the text box keeps to the labels' renderer.
    std::unique_ptr<eng::text::Shaper> textShaper;
};

/// The platform's side of the running game: its window or surface, its devices and its clock.
class Loop {
public:
    virtual ~Loop() = default;

    // --- renderer --------------------------------------------------------------------------
    /// Opens the window or surface with the render-surface attributes the game asked for
    /// (eng::View::getGLContextAttrs()) and the renderer that draws into it. False, having said
    /// why, ends the run with exit code 1.
    virtual bool open() = 0;
    /// Size in pixels of the surface the view covers (touches are measured in these).
    virtual eng::Size frameSize() const = 0;

    // --- audio backend ---------------------------------------------------------------------
    /// Sound for the game, asked for once the surface is open; null: silent (the audio engine
    /// still records what would be heard).
    virtual std::unique_ptr<eng::AudioBackend> openAudio() { return nullptr; }

    // --- input delivery and text input -----------------------------------------------------
    /// Starts turning the platform's touches, keys and typing into the director's queue calls
    /// (queueTouches, queueKey, queueText...), and its text entry on and off as
    /// eng::textinput asks. Called just before the game finishes launching.
    virtual void startInput() {}

    // --- clock and loop --------------------------------------------------------------------
    /// Runs the frames, each a director tick with the platform's time, until the game ends;
    /// returns the exit code. Called once the game has launched.
    virtual int run() = 0;
    /// True when run() returned but the frames go on without it (a browser's frame callback):
    /// the game is then never shut down by runGame.
    virtual bool keepsRunning() const { return false; }
    /// After the game was shut down: lets go of the window, renderer and input.
    virtual void close() {}

    // --- launch failure --------------------------------------------------------------------
    /// The game made no application object (a line on stderr says so already).
    virtual void gameMissing() {}
};

/// Installs `services`, launches the game, runs `loop`, then shuts everything down once.
/// Returns the exit code: the loop's, or 1 when the game or the loop could not start. The
/// calling thread becomes the main thread first: host calls arriving on any other thread,
/// even before the game is up, wait for the next frame and run there.
int runGame(Services& services, Loop& loop);

/// As runGame, for a loop that keeps running (keepsRunning()) on a thread that must not be held
/// long (a browser page): the launch's steps (the services, the surface, the sound, the input,
/// the game's launch, the loop) run in this order, each as a call that `later` makes (on the
/// same thread, after other work). `services` and `loop` must outlive the last step.
void runGameInSteps(Services& services, Loop& loop, std::function<void(std::function<void()>)> later);

/// Class path of the host activity whose static methods installHost registers.
const char* hostActivityClass();

/// An entry the host activity calls into the game (from any thread): "saveShareCallback",
/// "resetviewscale" or "resetviewscale1"; null for any other name.
using HostEntry = void (*)(eng::native::Env*, void*);
HostEntry hostEntry(std::string_view name);
/// True when a window or viewport of `size` shows the design area turned (eng::View::setTurned):
/// it is wider than tall and the screen drawn now is drawn for a phone on its side (the shop).
bool presentTurned(eng::Size size);

/// The BCP 47 tags of the game's languages, and whether `tag` matches one of them (for
/// checking --lang and the like).
std::vector<std::string> gameLanguageTags();
bool gameSpeaks(const std::string& tag);
/// New asset files have arrived (a pack of the web page): the game looks up its language's
/// pictures and voice again.
void gameFilesArrived();
/// The game switches to the language `tag` and the currency `code` (saved), as the grown-ups'
/// corner would; nothing for a tag or code it does not know.
void gameChooseLanguage(const std::string& tag, const std::string& code);

/// A log sink for installLogSinks: both logs to stderr ("D/tag: line" for the platform log).
void logToStderr();

}  // namespace platform
