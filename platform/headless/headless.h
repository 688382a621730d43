// SPDX-License-Identifier: MIT
// The headless platform: the real game on a simulated clock, driven by a QA script.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/math.h"
#include "engine/text_shaper.h"
#include "platform/options.h"

/// A platform that plays the script in its own window and in real time (the desktop) instead
/// of on the simulated clock with the software renderer.
class ScriptPlatform {
public:
    virtual ~ScriptPlatform() = default;
    /// Opens the window with the render-surface attributes the game asked for. False (having
    /// said why on stderr) ends the run with exit code 1.
    virtual bool open() = 0;
    /// Size of the window in pixels, once open.
    virtual eng::Size frameSize() const = 0;
    /// Sound through the platform's device; null: silent.
    virtual std::unique_ptr<eng::AudioBackend> openAudio() = 0;
    /// Lets `frames` frames' worth of time (1/60 s each) pass; false when the window was closed.
    virtual bool advance(int64_t frames) = 0;
    /// Writes what the window shows as PNG; false on failure.
    virtual bool screenshot(const std::string& path) = 0;
    /// The platform's text shaper; null: the headless one (bundled fonts only).
    virtual std::unique_ptr<eng::text::Shaper> textShaper() { return nullptr; }
};

/// Runs `options.script` (or the bundled demo) and returns the exit code: 0 when the script
/// ran to its end, 1 at the first failed expect (or a closed window), 2 for a bad script.
/// When `screenshots` is given, the paths of the screenshots written are added to it. With a
/// `platform`, time, drawing and screenshots are its own; everything else is as headless.
int runHeadless(const Options& options, std::vector<std::string>* screenshots = nullptr,
                ScriptPlatform* platform = nullptr);
