// SPDX-License-Identifier: MIT
#include "texture.h"

#include <stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "assets.h"
#include "engine.h"
#include "log.h"
#include "text_shaper.h"

namespace eng {

// Loads pictures lazily and keeps their memory within a budget. TextureCache::get reads just the
// image header, so a file-backed texture starts with a size and no pixels; the first pixels() call
// decodes it and then trims other cached pictures. A texture may instead own pixels handed to it,
// or be a region that holds a reference to its page and has no pixels itself. Unloading drops both
// the decoded pixels and the backend's copy, and the next pixels() call decodes the file again.
bool operator==(const PixelData& a, const std::vector<uint8_t>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

// The decoded buffer is allocated by stb_image, so it has to go back through stb_image's own free
// function.
void Texture::FreeDeleter::operator()(uint8_t* p) const { stbi_image_free(p); }

namespace {

/// Up to `limit` bytes of a file (all of it when limit is 0) in one read.
bool readFile(const std::string& path, std::vector<uint8_t>& out, size_t limit = 0) {
    return assets::readPath(path, out, limit);
}

/// The size of a PNG or JPEG from its header, reading as little of the file as it needs.
bool readImageSize(const std::string& path, int& w, int& h) {
    std::vector<uint8_t> head;
    int comp = 0;
    // A PNG's size and palette are in its first few hundred bytes; a JPEG's header may come
    // after large metadata.
    for (size_t want : {size_t(4096), size_t(65536), size_t(0)}) {
        if (!readFile(path, head, want) || head.empty()) return false;
        if (stbi_info_from_memory(head.data(), int(head.size()), &w, &h, &comp)) return w > 0 && h > 0;
        // A read shorter than asked means the file has ended, so a larger one would bring nothing
        // new: a 3000-byte file that fails at 4096 stops here.
        if (want && head.size() < want) return false;  // that was the whole file
    }
    return false;
}

/// Draws `over` (straight RGBA8, the same size) over `px` with its alpha.
void drawOver(uint8_t* px, const uint8_t* over, size_t count) {
    for (size_t i = 0; i < count; ++i, px += 4, over += 4) {
        const unsigned sa = over[3];
        if (sa == 0) continue;
        if (sa == 255) {
            std::memcpy(px, over, 4);
            continue;
        }
        // Layer alpha 128 over an opaque pixel gives da = 127 and a = 255; colour 200 over 100
        // becomes (25600 + 12700 + 127) / 255 = 150. The a / 2 rounds to nearest, and a is at
        // least 1 because sa == 0 was skipped above.
        const unsigned da = px[3] * (255 - sa) / 255;  // what still shows of the picture
        const unsigned a = sa + da;
        for (int c = 0; c < 3; ++c) px[c] = uint8_t((over[c] * sa + px[c] * da + a / 2) / a);
        px[3] = uint8_t(a);
    }
}

std::vector<uint8_t> magenta(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = 255;
        px[i + 1] = 0;
        px[i + 2] = 255;
        px[i + 3] = 255;
    }
    return px;
}

}  // namespace

namespace {
/// Every live texture, for liveBytes().
std::unordered_set<const Texture*>& liveTextures() {
    // Deliberately not destroyed, so a texture that dies during static destruction can still erase
    // itself from the set.
    static auto* live = new std::unordered_set<const Texture*>();  // lives to the end
    return *live;
}
}  // namespace

Texture::Texture() { liveTextures().insert(this); }

// Counts textures outside the cache too. Regions add 0, so a page is not counted again for each of
// them.
size_t Texture::liveBytes() {
    size_t n = 0;
    for (const Texture* t : liveTextures()) n += t->residentBytes();
    return n;
}

Texture* Texture::createWithPixels(int w, int h, std::vector<uint8_t> rgba) {
    // The sides are widened to size_t before multiplying, so a large picture does not overflow
    // int.
    if (w < 0 || h < 0 || rgba.size() != size_t(w) * size_t(h) * 4) return nullptr;
    Texture* t = new (std::nothrow) Texture();
    if (!t) return nullptr;
    t->w_ = w;
    t->h_ = h;
    t->owned_ = std::move(rgba);
    t->pixels_ = t->owned_.data();
    t->autorelease();
    return t;
}

// Does no file access: w and h are taken on trust until decode() compares them with the real
// picture.
Texture* Texture::createFromFile(const std::string& path, int w, int h) {
    if (path.empty() || w <= 0 || h <= 0) return nullptr;
    Texture* t = new (std::nothrow) Texture();
    if (!t) return nullptr;
    t->w_ = w;
    t->h_ = h;
    t->path_ = path;
    t->autorelease();
    return t;
}

Texture* Texture::createFromFile(const std::string& path, int w, int h, const std::string& overPath) {
    Texture* t = createFromFile(path, w, h);
    if (t) t->overPath_ = overPath;
    return t;
}

Texture* Texture::createRegion(Texture* page, int x, int y, int w, int h) {
    // A region of a region is refused, so page_ always leads straight to the texture that holds
    // the pixels.
    if (!page || page->page_ || x < 0 || y < 0 || w < 0 || h < 0 || x + w > page->w_ || y + h > page->h_)
        return nullptr;
    Texture* t = new (std::nothrow) Texture();
    if (!t) return nullptr;
    page->retain();
    t->page_ = page;
    t->px_ = x;
    t->py_ = y;
    t->w_ = w;
    t->h_ = h;
    t->autorelease();
    return t;
}

void Texture::decode() const {
    std::vector<uint8_t> file;
    int w = 0, h = 0, comp = 0;
    uint8_t* data = nullptr;
    if (readFile(path_, file) && !file.empty())
        data = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &comp, 4);
    // The size must match w_ and h_, because pixels() computes the byte count from them and not
    // from the decoded file.
    if (data && w == w_ && h == h_) {
        decoded_.reset(data);
        pixels_ = data;
        if (!overPath_.empty()) {
            int ow = 0, oh = 0;
            uint8_t* over = nullptr;
            if (readFile(overPath_, file) && !file.empty())
                over = stbi_load_from_memory(file.data(), int(file.size()), &ow, &oh, &comp, 4);
            if (over && ow == w && oh == h)
                drawOver(data, over, size_t(w) * size_t(h));
            else
                eng::log("money layer \"%s\" cannot be drawn: showing the picture without it",
                         overPath_.c_str());
            if (over) stbi_image_free(over);
        }
    } else {
        if (data) stbi_image_free(data);
        eng::log("picture \"%s\" cannot be decoded: showing magenta", path_.c_str());
        // The magenta goes into owned_ at the expected size, so callers still get a full buffer.
        // Releasing the pixels clears it, and the next decode tries the file again.
        owned_ = magenta(w_, h_);
        pixels_ = owned_.data();
    }
}

PixelData Texture::pixels() const {
    if (page_) return {};
    if (!pixels_ && isFileBacked()) {
        decode();
        // Passing this keeps the trim from unloading the picture just decoded, which would leave
        // pixels_ null for the return below.
        TextureCache::instance().trim(this);
    }
    return {pixels_, pixels_ ? size_t(w_) * size_t(h_) * 4 : 0};
}

void Texture::writePixels(int x, int y, int w, int h, const uint8_t* rgba) {
    // File-backed textures are refused: a change to them would be lost at the next unload and
    // decode.
    if (page_ || isFileBacked() || !pixels_ || x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > w_ || y + h > h_)
        return;
    for (int row = 0; row < h; ++row)
        std::memcpy(pixels_ + (size_t(y + row) * size_t(w_) + size_t(x)) * 4,
                    rgba + size_t(row) * size_t(w) * 4, size_t(w) * 4);
    ++version_;
}

void Texture::releasePixelsAfterUpload() {
    // Pixels without a file behind them stay, since nothing could bring them back.
    if (!isFileBacked()) return;
    decoded_.reset();
    owned_.clear();
    owned_.shrink_to_fit();
    pixels_ = nullptr;
}

// A second call does nothing, as the handle and callback are cleared after the first.
void Texture::releaseBackendCopy() {
    if (releaseBackend && backendHandle) releaseBackend(backendOwner, backendHandle);
    backendHandle = backendOwner = nullptr;
    releaseBackend = nullptr;
    backendVersion = 0;
}

void Texture::unload() {
    if (!isFileBacked()) return;
    releaseBackendCopy();
    releasePixelsAfterUpload();
}

// A picture counts once even while both its pixels and its backend copy exist: 100 by 50 is 20000
// bytes either way.
size_t Texture::residentBytes() const {
    if (page_) return 0;
    return (pixels_ || backendHandle) ? size_t(w_) * size_t(h_) * 4 : 0;
}

namespace detail {
void forgetTexture(const Texture* tex);  // renderer.cpp
}

Texture::~Texture() {
    if (releaseBackend && backendHandle) releaseBackend(backendOwner, backendHandle);
    detail::forgetTexture(this);
    liveTextures().erase(this);
    // Balances the retain in createRegion; the page may be destroyed here if this was its last
    // reference.
    if (page_) page_->release();
}

namespace {

Texture* makePlaceholder() {
    constexpr int kSide = 32;
    return Texture::createWithPixels(kSide, kSide, magenta(kSide, kSide));
}

}  // namespace

TextureCache& TextureCache::instance() { return Engine::current().textures(); }

// The result belongs to the cache, so a caller that keeps it past clear() must retain it. A failed
// lookup caches the placeholder under that name, so it is not retried until clear(). The reading
// direction is likewise applied when the entry is first made.
Texture* TextureCache::get(const std::string& name) {
    auto it = cache_.find(name);
    if (it != cache_.end()) return it->second;
    Texture* tex = nullptr;
    std::string path = assets::fullPath(name);
    int w = 0, h = 0;
    if (!path.empty() && readImageSize(path, w, h)) {
        // The currency's money over the picture, when its folder has a layer of the same size; in
        // a game that reads right to left, its layer for the picture drawn mirrored if it has one.
        std::string over;
        // For "ui/a.png" this tries "money/rtl/ui/a.png" in a right-to-left game, then
        // "money/ui/a.png". Names already under "money/" get no layer. A mirrored layer of the
        // wrong size is dropped below without falling back to the plain one.
        if (name.rfind("money/", 0) != 0) {
            if (text::rightToLeft()) over = assets::fullPath("money/rtl/" + name);
            if (over.empty()) over = assets::fullPath("money/" + name);
        }
        int ow = 0, oh = 0;
        if (!over.empty() && !(readImageSize(over, ow, oh) && ow == w && oh == h)) {
            eng::log("money layer \"%s\" is not the size of its picture: left out", over.c_str());
            over.clear();
        }
        tex = Texture::createFromFile(path, w, h, over);
    }
    if (!tex) {
        eng::log("missing picture \"%s\": using a placeholder", name.c_str());
        tex = makePlaceholder();
        if (!tex) return nullptr;
    }
    // The creators autorelease, so this reference is what keeps the entry alive; trim() relies on
    // it being the only one for an idle picture.
    tex->retain();
    cache_[name] = tex;
    return tex;
}

bool TextureCache::exists(const std::string& name) { return !assets::fullPath(name).empty(); }

void TextureCache::clear() {
    std::map<std::string, Texture*> old;
    // The map is emptied before any release, so code run by a destructor cannot disturb the loop.
    old.swap(cache_);
    for (auto& [name, tex] : old) tex->release();
}

size_t TextureCache::residentBytes() const {
    size_t n = 0;
    for (const auto& [name, tex] : cache_) n += tex->residentBytes();
    return n;
}

// Unloads pictures held by the cache alone, least recently drawn first, until the budget is met.
// With a budget of 10, 14 resident and idle sizes 3, 2 and 4, the first two go (11, then 9) and
// the third stays. Entries remain in the cache, and the total can stay over budget when the rest
// is in use.
void TextureCache::trim(const Texture* keep) {
    size_t resident = residentBytes();
    if (resident <= budget_) return;
    std::vector<Texture*> idle;
    for (const auto& [name, tex] : cache_)
        if (tex != keep && tex->referenceCount() == 1 && tex->isFileBacked() && tex->residentBytes() > 0)
            idle.push_back(tex);
    std::sort(idle.begin(), idle.end(),
              [](const Texture* a, const Texture* b) { return a->lastDrawn() < b->lastDrawn(); });
    for (Texture* tex : idle) {
        if (resident <= budget_) break;
        // Must come before unload(), after which residentBytes() is 0.
        resident -= tex->residentBytes();
        tex->unload();
    }
}

}  // namespace eng
