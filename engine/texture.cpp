// SPDX-License-Identifier: MIT
#include "texture.h"

#include "assets.h"
#include "log.h"
#include "renderer.h"

namespace eng {

Texture* Texture::createWithPixels(int w, int h, std::vector<uint8_t> rgba) {
    if (w < 0 || h < 0 || rgba.size() != size_t(w) * size_t(h) * 4) return nullptr;
    Texture* t = new (std::nothrow) Texture();
    if (!t) return nullptr;
    t->w_ = w;
    t->h_ = h;
    t->rgba_ = std::move(rgba);
    t->autorelease();
    return t;
}

namespace detail {
void forgetTexture(const Texture* tex);  // renderer.cpp
}

Texture::~Texture() {
    if (releaseBackend && backendHandle) releaseBackend(backendOwner, backendHandle);
    detail::forgetTexture(this);
}

namespace {

Texture* makePlaceholder() {
    constexpr int kSide = 32;
    std::vector<uint8_t> px(kSide * kSide * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = 255;
        px[i + 1] = 0;
        px[i + 2] = 255;
        px[i + 3] = 255;
    }
    return Texture::createWithPixels(kSide, kSide, std::move(px));
}

}  // namespace

TextureCache& TextureCache::instance() {
    // Never destroyed: textures may still be released by nodes torn down at exit.
    static TextureCache* cache = new TextureCache();
    return *cache;
}

Texture* TextureCache::get(const std::string& name) {
    auto it = cache_.find(name);
    if (it != cache_.end()) return it->second;
    Texture* tex = nullptr;
    std::string path = assets::fullPath(name);
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (!path.empty() && readImage(path, w, h, rgba)) tex = Texture::createWithPixels(w, h, std::move(rgba));
    if (!tex) {
        eng::log("missing picture \"%s\": using a placeholder", name.c_str());
        tex = makePlaceholder();
        if (!tex) return nullptr;
    }
    tex->retain();
    cache_[name] = tex;
    return tex;
}

bool TextureCache::exists(const std::string& name) { return !assets::fullPath(name).empty(); }

void TextureCache::clear() {
    std::map<std::string, Texture*> old;
    old.swap(cache_);
    for (auto& [name, tex] : old) tex->release();
}

}  // namespace eng
