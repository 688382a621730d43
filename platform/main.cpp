// SPDX-License-Identifier: MIT
// The game binary: parses the command line and hands over to a platform. Built three times:
// `tavrin-desktop` (with the desktop window, when SDL2 is there), `tavrin` (the same without
// SDL2: it answers --help, --version and --headless itself and execs tavrin-desktop for the
// window) and `tavrin-headless` (always headless, linked without SDL2 and SDL2_mixer, so a QA
// script starts without loading them).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>
#ifdef TAVRIN_FRONT
#include <unistd.h>

#include <cerrno>
#endif

#include "platform/headless/headless.h"
#include "platform/options.h"
#include "platform/sdl/desktop.h"

#ifdef TAVRIN_FRONT
namespace {
/// The desktop binary of this one: beside it (a build folder) or in ../libexec/tavrin (an
/// installed one); empty when neither is there.
std::string desktopBinary() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const std::filesystem::path dir = self.parent_path();
    for (const std::filesystem::path& p :
         {dir / "tavrin-desktop", dir / ".." / "libexec" / "tavrin" / "tavrin-desktop"})
        if (::access(p.c_str(), X_OK) == 0) return p.string();
    return {};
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
#ifdef TAVRIN_FRONT
    // The window's libraries load only now: the desktop binary takes over this process (with
    // this program's name, so it finds the assets as this one does).
    if (const std::string desktop = desktopBinary(); !desktop.empty()) {
        ::execv(desktop.c_str(), argv);
        std::fprintf(stderr, "tavrin: cannot start %s: %s\n", desktop.c_str(), std::strerror(errno));
        return 1;
    }
#endif
    return runDesktop(options);
}

// Stand-in for builds without the desktop window: the desktop platform's own runDesktop
// (platform/sdl) replaces this weak one at link time.
__attribute__((weak)) int runDesktop(const Options& options) {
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
