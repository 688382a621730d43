// SPDX-License-Identifier: MIT
// QA scripts: one command per line, parsed as a whole before anything runs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qa {

enum class Op {
    Wait,  // frames
    Tap,   // x, y (design point)
    Down,
    Move,
    Up,
    Cancel,
    KeyBack,
    Type,  // text
    Enter,
    Host,    // text: saveShareCallback | resetviewscale | resetviewscale1
    Ad,      // text: shown | none | missing
    Review,  // text: rate | decline | later
    Gate,    // text: answer | wrong
    Background,
    Foreground,
    Screenshot,  // text: file
    PrintScreen,
    PrintStore,  // key
    PrintTexts,
    PrintFit,
    PrintSounds,
    PrintVoice,
    PrintAudio,
    PrintHost,
    PrintAnalytics,
    ExpectScreen,  // text: class name
    ExpectStore,   // key, text: value (true, false, missing or a number)
    ExpectText,    // text
    ExpectNoText,  // text
    ExpectSound,   // text: file
    ExpectVoice,   // text: clip name
    ExpectFit,     // every visible text within its space
};

struct Command {
    int line = 0;
    Op op = Op::Wait;
    int64_t frames = 0;
    float x = 0, y = 0;
    std::string key;
    std::string text;
};

struct ParseError {
    int line = 0;
    std::string message;
};

/// Frames per simulated second.
constexpr int kFramesPerSecond = 60;
/// Longest single wait, seconds.
constexpr double kMaxWaitSeconds = 86400;

/// Parses a whole script. Returns every bad line (empty when the script is good).
std::vector<ParseError> parse(const std::string& source, std::vector<Command>& out);

}  // namespace qa
