// SPDX-License-Identifier: MIT
// The game binary: parses the command line and hands over to a platform. Built twice: `tavrin`
// (with the desktop window when SDL2 is there) and `tavrin-headless` (always headless, linked
// without SDL2 and SDL2_mixer, so a QA script starts without loading them).
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/options.h"
#if TAVRIN_HAVE_SDL
#include "platform/sdl/desktop.h"
#else
namespace {

// A build without the desktop window plays the demo (or the script) headless instead.
int playHeadlessInstead(const Options& options) {
    std::fprintf(stderr, "tavrin: this build has no desktop window; playing the %s headless\n",
                 options.script.empty() ? "demo" : options.script.c_str());
    Options headless = options;
    headless.headless = true;
    std::vector<std::string> shots;
    int code = runHeadless(headless, &shots);
    std::set<std::string> folders;
    for (const auto& s : shots) {
        std::error_code ec;
        auto abs = std::filesystem::absolute(s, ec);
        folders.insert((ec ? std::filesystem::path(s) : abs).parent_path().string());
    }
    for (const auto& f : folders) std::fprintf(stderr, "tavrin: screenshots written to %s\n", f.c_str());
    return code;
}

}  // namespace
#endif

int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "tavrin: %s (see --help)\n", error.c_str());
        return 2;
    }
#ifdef TAVRIN_HEADLESS_ONLY
    options.headless = true;  // tavrin-headless: no window, and none of the desktop's libraries
#endif
    if (options.help) {
        std::fputs(usageText(options.exePath).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("tavrin %s\n", TAVRIN_VERSION);
        return 0;
    }
    if (options.headless) return runHeadless(options);
#if TAVRIN_HAVE_SDL
    return runDesktop(options);
#else
    return playHeadlessInstead(options);
#endif
}
