// SPDX-License-Identifier: MIT
// Textures (RGBA pixels kept on the CPU, uploaded lazily by a renderer) and their cache.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "math.h"
#include "ref.h"

namespace eng {

class Texture : public Ref {
public:
    /// Straight (not premultiplied) RGBA8, rows top to bottom.
    static Texture* createWithPixels(int w, int h, std::vector<uint8_t> rgba);
    int width() const { return w_; }
    int height() const { return h_; }
    Size size() const { return {float(w_), float(h_)}; }
    const std::vector<uint8_t>& pixels() const { return rgba_; }
    /// Renderer-owned handle and the renderer it belongs to.
    void* backendHandle = nullptr;
    void* backendOwner = nullptr;
    /// Called with the handle when the texture dies (set by the renderer that uploaded it).
    void (*releaseBackend)(void* owner, void* handle) = nullptr;
    ~Texture() override;
    bool init() { return true; }

private:
    Texture() = default;
    int w_ = 0, h_ = 0;
    std::vector<uint8_t> rgba_;
};

/// Pictures by asset name. Missing files give a small magenta placeholder and one log line.
class TextureCache {
public:
    static TextureCache& instance();
    Texture* get(const std::string& name);
    bool exists(const std::string& name);
    void clear();

private:
    std::map<std::string, Texture*> cache_;
};

}  // namespace eng
