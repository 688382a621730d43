// SPDX-License-Identifier: MIT
// Command line of the game binary, shared by every platform.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

struct Options {
    bool headless = false;
    std::string script;   // --script FILE; empty: the bundled demo (headless)
    std::string dataDir;  // --data-dir DIR; empty: the platform's default
    std::optional<uint64_t> seed;
    int windowWidth = 768, windowHeight = 1024;
    bool windowSet = false;  // --window was given
    bool fullscreen = false;
    std::string renderer;  // --renderer software|gl; empty: software GL drivers get SDL's software one
    std::string lang;      // --lang TAG: a BCP 47 tag one of the game's languages matches
    bool verbose = false;
    bool help = false;
    bool version = false;  // --version
    std::string exePath;   // argv[0]
};

/// Parses argv. On a bad command line returns false and sets `error` to a one-line message.
bool parseOptions(int argc, const char* const* argv, Options& out, std::string& error);
/// The text printed for --help.
std::string usageText(const std::string& program);
