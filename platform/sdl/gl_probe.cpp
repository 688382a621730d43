// SPDX-License-Identifier: MIT
#include "platform/sdl/gl_probe.h"

#include <SDL.h>
#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace desktop {

namespace {

/// A GPU device this process may open: a render node or a card node under /dev/dri.
bool hasGpuDevice() {
    DIR* dir = opendir("/dev/dri");
    if (!dir) return false;
    bool found = false;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        // rfind from position 0 is a prefix test: "renderD128" and "card0" go on, "by-path" and
        // the dot entries are skipped.
        if (name.rfind("renderD", 0) != 0 && name.rfind("card", 0) != 0) continue;
        // A node that exists but cannot be both read and written by this user does not count, so
        // the search goes on to the next one.
        if (access(("/dev/dri/" + name).c_str(), R_OK | W_OK) == 0) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

/// Whether the X server of DISPLAY offers direct rendering (DRI3 or DRI2); true when it
/// cannot be asked, so only a server known to lack it counts.
bool xServerHasDri() {
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (!x11) return true;
    using Open = void* (*)(const char*);
    using Query = int (*)(void*, const char*, int*, int*, int*);
    using Close = int (*)(void*);
    // Looked up by name, so the program itself does not have to be linked with Xlib.
    auto open = reinterpret_cast<Open>(dlsym(x11, "XOpenDisplay"));
    auto query = reinterpret_cast<Query>(dlsym(x11, "XQueryExtension"));
    auto close = reinterpret_cast<Close>(dlsym(x11, "XCloseDisplay"));
    // Remains true if a symbol is missing or the display cannot be opened; only two negative
    // answers below make it false.
    bool dri = true;
    if (open && query && close) {
        // A null name makes Xlib use DISPLAY.
        if (void* display = open(nullptr)) {
            int op = 0, event = 0, error = 0;
            dri = query(display, "DRI3", &op, &event, &error) || query(display, "DRI2", &op, &event, &error);
            close(display);
        }
    }
    // The display is closed by now; its code must not be unloaded before that.
    dlclose(x11);
    return dri;
}

}  // namespace

std::string softwareGLReason(const std::string& videoDriver) {
    // Unset, empty and "0" all count as off; "1" or "true" gives the reason whatever the video
    // driver is.
    if (const char* v = std::getenv("LIBGL_ALWAYS_SOFTWARE"); v && *v && std::strcmp(v, "0") != 0)
        return "LIBGL_ALWAYS_SOFTWARE is set";
    // The device checks below apply to these two drivers only; any other gets the empty answer.
    if (videoDriver != "x11" && videoDriver != "wayland") return {};
    if (!hasGpuDevice()) return "no GPU device in /dev/dri";
    // Asked last, since it means connecting to the X server.
    if (videoDriver == "x11" && !xServerHasDri()) return "the X server offers no direct rendering";
    return {};
}

std::string softwareGLRenderer() {
    using GetString = const unsigned char* (*)(unsigned);
    // Fetched through SDL, so it comes from the GL library SDL loaded and none has to be linked.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return {};
    const unsigned char* name = getString(0x1F01);  // GL_RENDERER
    if (!name) return {};
    // The lower-case copy serves the search only; the name is returned as the driver spells it.
    std::string lower = reinterpret_cast<const char*>(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (lower.find(soft) != std::string::npos) return reinterpret_cast<const char*>(name);
    return {};
}

}  // namespace desktop
