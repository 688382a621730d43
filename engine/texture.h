// SPDX-License-Identifier: MIT
// Textures and their cache.
//
// A picture file is known by its header (size) until something draws it: its pixels are
// decoded on the first draw or upload, and a renderer that keeps its own copy (a GPU) lets the
// decoded pixels go again. The cache keeps pictures within a byte budget: past it, the least
// recently drawn ones that no node holds (those of screens left behind) go, to be decoded again
// when drawn. Labels draw from shared atlas pages: a region is a rectangle of a page.
//
// A picture NAME may have a money layer "money/NAME" along the search path (a currency folder
// has one for each picture whose money shows its sign): drawn over the picture as it is
// decoded, so one picture per language serves every currency. A picture drawn mirrored for a
// game that reads right to left (its money on the other side) has its layer "money/rtl/NAME",
// taken first while the game reads right to left.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "math.h"
#include "ref.h"

namespace eng {

/// Read-only view of RGBA8 pixels (rows top to bottom).
class PixelData {
public:
    using value_type = uint8_t;
    using const_iterator = const uint8_t*;
    using iterator = const uint8_t*;
    PixelData() = default;
    PixelData(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const uint8_t* begin() const { return data_; }
    const uint8_t* end() const { return data_ + size_; }
    uint8_t operator[](size_t i) const { return data_[i]; }
    friend bool operator==(const PixelData& a, const std::vector<uint8_t>& b);

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

class Texture : public Ref {
public:
    /// Straight (not premultiplied) RGBA8, rows top to bottom.
    static Texture* createWithPixels(int w, int h, std::vector<uint8_t> rgba);
    /// A picture file of size w x h (read from its header); decoded when its pixels are needed.
    static Texture* createFromFile(const std::string& path, int w, int h);
    /// The same with a picture file of the same size drawn over it (its straight alpha).
    static Texture* createFromFile(const std::string& path, int w, int h, const std::string& overPath);
    /// Rectangle (x, y, w, h) of `page`; draws the page's pixels there. Retains the page.
    static Texture* createRegion(Texture* page, int x, int y, int w, int h);

    int width() const { return w_; }
    int height() const { return h_; }
    Size size() const { return {float(w_), float(h_)}; }
    /// Straight RGBA8 pixels; a picture file is decoded here the first time. A picture that can
    /// no longer be decoded shows magenta at its size. A region has none of its own (see page()).
    PixelData pixels() const;

    /// For a region: its page and where it lies in it; null for a texture of its own.
    Texture* page() const { return page_; }
    int pageX() const { return px_; }
    int pageY() const { return py_; }
    /// Where texture coordinates (u, v) of this texture fall in the one that holds its pixels:
    /// (u0 + u * us, v0 + v * vs). The identity for a texture of its own; false for a region of
    /// an empty page.
    struct UvMap {
        float u0 = 0, v0 = 0, us = 1, vs = 1;
    };
    bool uvInPage(UvMap& out) const {
        out = UvMap{};
        if (!page_) return true;
        if (page_->width() <= 0 || page_->height() <= 0) return false;
        out = {float(px_) / float(page_->width()), float(py_) / float(page_->height()),
               float(width()) / float(page_->width()), float(height()) / float(page_->height())};
        return true;
    }
    /// Copies w x h straight RGBA8 pixels to (x, y) of this texture (one it owns the pixels of).
    void writePixels(int x, int y, int w, int h, const uint8_t* rgba);
    /// Changes whenever the pixels change (renderers upload again when it differs).
    uint64_t version() const { return version_; }

    /// Notes a draw (for the cache's least-recently-drawn order).
    void markDrawn() { lastDrawn_ = ++drawClock_; }
    uint64_t lastDrawn() const { return lastDrawn_; }
    /// Picture files can be decoded again; pixels given by the program cannot.
    bool isFileBacked() const { return !path_.empty(); }
    /// The picture file's path (empty for pixels given by the program).
    const std::string& path() const { return path_; }
    /// Whether a money layer is drawn over the picture file as it decodes (then only the
    /// engine's decode gives its pixels).
    bool hasMoneyLayer() const { return !overPath_.empty(); }
    bool hasPixels() const { return pixels_ != nullptr; }
    /// A renderer has its own copy now: a picture file lets its decoded pixels go.
    void releasePixelsAfterUpload();
    /// Lets the decoded pixels and the renderer's copy of a picture file go.
    void unload();
    /// Bytes held for this texture (decoded pixels or a renderer's copy).
    size_t residentBytes() const;
    /// residentBytes() of every live texture, cached or not (memory figures).
    static size_t liveBytes();

    /// Renderer-owned handle and the renderer it belongs to.
    void* backendHandle = nullptr;
    void* backendOwner = nullptr;
    /// Called with the handle when the texture dies (set by the renderer that uploaded it).
    void (*releaseBackend)(void* owner, void* handle) = nullptr;
    /// version() of the pixels the renderer's copy holds.
    uint64_t backendVersion = 0;
    /// Drops the renderer's copy.
    void releaseBackendCopy();

    ~Texture() override;
    bool init() { return true; }

private:
    struct FreeDeleter {
        void operator()(uint8_t* p) const;
    };
    Texture();
    void decode() const;

    int w_ = 0, h_ = 0;
    std::string path_;
    std::string overPath_;  // drawn over path_ when decoded; empty for none
    mutable std::unique_ptr<uint8_t[], FreeDeleter> decoded_;  // from the picture decoder
    mutable std::vector<uint8_t> owned_;                       // given by the program
    mutable uint8_t* pixels_ = nullptr;
    Texture* page_ = nullptr;
    int px_ = 0, py_ = 0;
    uint64_t version_ = 1;
    uint64_t lastDrawn_ = 0;
    static inline uint64_t drawClock_ = 0;
};

/// Pictures by asset name. Missing files give a small magenta placeholder and one log line.
class TextureCache {
public:
    static TextureCache& instance();
    Texture* get(const std::string& name);
    bool exists(const std::string& name);
    void clear();

    /// Decoded bytes kept for pictures no node holds beyond this are let go, least recently
    /// drawn first.
    void setBudget(size_t bytes) { budget_ = bytes; }
    size_t budget() const { return budget_; }
    /// Bytes held by the cached pictures now (decoded or in a renderer).
    size_t residentBytes() const;
    /// Keeps the resident bytes within the budget (after a decode, and when a screen was
    /// left); `keep` is not let go.
    void trim(const Texture* keep = nullptr);

private:
    std::map<std::string, Texture*> cache_;
    size_t budget_ = size_t(48) << 20;
};

}  // namespace eng
