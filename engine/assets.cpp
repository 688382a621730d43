// SPDX-License-Identifier: MIT
#include "assets.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace eng::assets {

namespace fs = std::filesystem;

namespace {

// Turns plain asset names into file paths below a base folder and reads the files. The free
// functions forward to one shared Reader, by default a FolderReader that tries its layers, then
// the base folder, and remembers hits and misses alike. Changes to the root, the layers or the
// reader also raise the generation counter, which caches elsewhere can compare against. If no root
// is set, a FolderReader lookup first tries locateDefault.
std::string& rootDir() {
    static std::string dir;
    return dir;
}

unsigned& generationCounter() {
    static unsigned n = 0;
    return n;
}

bool isDirectory(const std::string& p) {
    // The error_code overload does not throw for a path that cannot be examined; such a path
    // counts as no directory.
    std::error_code ec;
    return !p.empty() && fs::is_directory(p, ec);
}

/// A plain relative name: not absolute, no ".." part, no empty name, no NUL.
bool isPlainName(const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos) return false;
    if (name[0] == '/' || name[0] == '\\') return false;
    if (name.size() >= 2 && name[1] == ':') return false;  // drive letter
    // Checks each part between separators of either kind: "a/../b" is refused, while "a..b" passes
    // because only a part that is exactly ".." counts.
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

class FolderReader : public Reader {
public:
    std::string locate(const std::string& name) override {
        if (!isPlainName(name)) return {};
        // This has to come before the cache is searched, since success goes through setRoot, which
        // refreshes the current reader. The empty path skips the folders beside the program.
        if (rootDir().empty()) locateDefault("");
        if (rootDir().empty()) return {};
        // setRoot refreshes only the installed reader, so a reader held elsewhere notices a new
        // root here and drops paths built on the old one.
        if (root_ != rootDir()) {
            root_ = rootDir();
            found_.clear();
        }
        auto it = found_.find(name);
        if (it != found_.end()) return it->second;
        std::string path;
        std::error_code ec;
        // The first layer with the file wins. With layers "lang/es" and "currency/EUR", "PLAY.png"
        // is tried in lang/es, then currency/EUR, then the base folder.
        for (const std::string& layer : layers_) {
            std::string p = root_ + "/" + layer + "/" + name;
            if (fs::is_regular_file(p, ec)) {
                path = std::move(p);
                break;
            }
        }
        if (path.empty()) {
            std::string p = root_ + "/" + name;
            if (fs::is_regular_file(p, ec)) path = std::move(p);
        }
        // A miss is stored too, as an empty path, so a file added later stays unseen until the
        // cache is cleared.
        return found_.emplace(name, std::move(path)).first->second;
    }

    // Layer names that are not plain are dropped without notice, so layers() can return fewer than
    // were passed.
    void setLayers(std::vector<std::string> layers) override {
        layers_.clear();
        for (std::string& l : layers)
            if (isPlainName(l)) layers_.push_back(std::move(l));
        found_.clear();
    }
    const std::vector<std::string>& layers() const override { return layers_; }
    void refresh() override { found_.clear(); }

private:
    std::string root_;
    std::vector<std::string> layers_;
    std::unordered_map<std::string, std::string> found_;  // name -> path ("" when missing)
};

// The pointer is never null: it starts as a folder reader, and setReader puts one in when given
// null.
std::unique_ptr<Reader>& current() {
    static std::unique_ptr<Reader> r = folderReader();
    return r;
}

}  // namespace

bool Reader::read(const std::string& name, std::vector<uint8_t>& out, size_t limit) {
    const std::string path = locate(name);
    if (path.empty()) {
        out.clear();
        return false;
    }
    return readPath(path, out, limit);
}

std::unique_ptr<Reader> folderReader() { return std::make_unique<FolderReader>(); }

void setReader(std::unique_ptr<Reader> r) {
    // The old reader's layers are copied before it is destroyed, then handed to the new one only
    // if that has none of its own.
    std::vector<std::string> layers = current()->layers();
    current() = r ? std::move(r) : folderReader();
    if (current()->layers().empty()) current()->setLayers(std::move(layers));
    ++generationCounter();
}

Reader& reader() { return *current(); }

void setRoot(const std::string& dir) {
    // Trailing separators go, so "/data/" becomes "/data"; a lone "/" keeps its one character.
    std::string d = dir;
    while (d.size() > 1 && (d.back() == '/' || d.back() == '\\')) d.pop_back();
    rootDir() = d;
    current()->refresh();
    ++generationCounter();
}

const std::string& root() { return rootDir(); }

void setLayers(std::vector<std::string> layers) {
    current()->setLayers(std::move(layers));
    ++generationCounter();
}

void refresh() {
    current()->refresh();
    ++generationCounter();
}

unsigned generation() { return generationCounter(); }

std::string fullPath(const std::string& name) { return current()->locate(name); }

bool read(const std::string& name, std::vector<uint8_t>& out, size_t limit) {
    return current()->read(name, out, limit);
}

std::string readText(const std::string& name) {
    std::vector<uint8_t> bytes;
    if (!read(name, bytes)) return {};
    return std::string(bytes.begin(), bytes.end());
}

bool readPath(const std::string& path, std::vector<uint8_t>& out, size_t limit) {
    out.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    std::rewind(f);
    bool ok = size >= 0;
    if (ok) {
        size_t want = size_t(size);
        // A limit of 0 means no limit.
        if (limit && want > limit) want = limit;
        out.resize(want);
        size_t got = want ? std::fread(out.data(), 1, want, f) : 0;
        // Shrinks the buffer to the bytes that arrived. A short read without a stream error still
        // counts as success.
        out.resize(got);
        ok = std::ferror(f) == 0;
    }
    std::fclose(f);
    return ok;
}

bool locateDefault(const std::string& exePath) {
    if (const char* env = std::getenv("TAVRIN_ASSETS"); env && isDirectory(env)) {
        setRoot(env);
        return true;
    }
    const fs::path exe = exePath;
    if (exe.has_parent_path()) {
        fs::path dir = exe.parent_path();
        // For "/opt/game/bin/run" the candidates are "/opt/game/bin/assets" and
        // "/opt/game/share/tavrin/assets", the latter once its ".." is normalized away.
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
