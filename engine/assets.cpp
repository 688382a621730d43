// SPDX-License-Identifier: MIT
#include "assets.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

namespace eng::assets {

namespace fs = std::filesystem;

namespace {

std::string& rootDir() {
    static std::string dir;
    return dir;
}

bool isDirectory(const std::string& p) {
    std::error_code ec;
    return !p.empty() && fs::is_directory(p, ec);
}

/// A plain relative name: not absolute, no ".." part, no empty name, no NUL.
bool isPlainName(const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos) return false;
    if (name[0] == '/' || name[0] == '\\') return false;
    if (name.size() >= 2 && name[1] == ':') return false;  // drive letter
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

void setRoot(const std::string& dir) {
    std::string d = dir;
    while (d.size() > 1 && (d.back() == '/' || d.back() == '\\')) d.pop_back();
    rootDir() = d;
}

const std::string& root() { return rootDir(); }

std::string fullPath(const std::string& name) {
    if (!isPlainName(name)) return {};
    if (rootDir().empty()) locateDefault("");
    if (rootDir().empty()) return {};
    std::string path = rootDir() + "/" + name;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return {};
    return path;
}

bool locateDefault(const std::string& exePath) {
    if (const char* env = std::getenv("TAVRIN_ASSETS"); env && isDirectory(env)) {
        setRoot(env);
        return true;
    }
    const fs::path exe = exePath;
    if (exe.has_parent_path()) {
        fs::path dir = exe.parent_path();
        for (const fs::path& candidate : {dir / "assets", dir / ".." / "share" / "tavrin" / "assets"}) {
            if (isDirectory(candidate.string())) {
                setRoot(candidate.lexically_normal().string());
                return true;
            }
        }
    }
#ifdef TAVRIN_SOURCE_ASSETS
    if (isDirectory(TAVRIN_SOURCE_ASSETS)) {
        setRoot(TAVRIN_SOURCE_ASSETS);
        return true;
    }
#endif
    return false;
}

namespace {
std::function<bool(const char*)>& readyCheck() {
    static std::function<bool(const char*)> check;
    return check;
}
}  // namespace

void setScreenReadyCheck(std::function<bool(const char* screenType)> check) {
    readyCheck() = std::move(check);
}

bool screenReady(const char* screenType) { return !readyCheck() || readyCheck()(screenType); }

}  // namespace eng::assets
