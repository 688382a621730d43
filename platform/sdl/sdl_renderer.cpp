// SPDX-License-Identifier: MIT
#include "sdl_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/texture.h"

namespace desktop {

// Turns the engine's textures, quads and triangles into SDL draw calls. beginFrame must come first
// in a frame: it sets the scale and design height that both drawing paths use to place vertices. A
// textured quad is first offered to copyQuad and falls back to the base class; both copyQuad and
// drawTriangles get their SDL texture from textureFor, which uploads pixels with their edges bled.
// live_ pairs each SDL texture with its engine texture, so that either side can go first without
// leaving a stale handle.
std::vector<uint8_t> bleedTransparentEdges(const std::vector<uint8_t>& rgba, int w, int h) {
    if (w <= 0 || h <= 0 || rgba.size() != size_t(w) * size_t(h) * 4) return rgba;
    return bleedTransparentEdges(rgba.data(), w, h);
}

// The length cannot be checked from a pointer: the caller must supply w * h * 4 bytes.
std::vector<uint8_t> bleedTransparentEdges(const uint8_t* rgba, int w, int h) {
    if (w <= 0 || h <= 0 || !rgba) return {};
    std::vector<uint8_t> out(rgba, rgba + size_t(w) * size_t(h) * 4);
    bleedTransparentEdgesInPlace(out.data(), w, h);
    return out;
}

// Only texels of alpha 0 change and only texels of other alpha are read: in place is the same.
void bleedTransparentEdgesInPlace(uint8_t* rgba, int w, int h) {
    if (w <= 0 || h <= 0 || !rgba) return;
    auto at = [&](int x, int y) { return &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4]; };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (at(x, y)[3] != 0) continue;
            unsigned sum[3] = {0, 0, 0}, n = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    const uint8_t* p = at(nx, ny);
                    // Also skips the centre texel, whose alpha is 0. Visible neighbours count
                    // equally, however faint they are.
                    if (p[3] == 0) continue;
                    sum[0] += p[0];
                    sum[1] += p[1];
                    sum[2] += p[2];
                    ++n;
                }
            }
            // With no visible neighbour the hidden colour stays, so the bleed reaches one texel
            // out and no further.
            if (n == 0) continue;
            uint8_t* o = at(x, y);
            // Adding n / 2 rounds to nearest: a sum of 500 over 3 neighbours gives 501 / 3 = 167,
            // not 166.
            for (int c = 0; c < 3; ++c) o[c] = uint8_t((sum[c] + n / 2) / n);
        }
    }
}

namespace {

SDL_BlendMode sdlBlend(eng::BlendMode mode) {
    return mode == eng::BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : sdl_(renderer) {}

SdlRenderer::~SdlRenderer() {
    // Engine textures that outlive the renderer forget their SDL texture.
    for (auto& [handle, tex] : live_) {
        // Cleared so that a texture released later does not call back into this destroyed
        // renderer.
        tex->backendHandle = nullptr;
        tex->backendOwner = nullptr;
        tex->releaseBackend = nullptr;
        SDL_DestroyTexture(handle);
    }
}

void SdlRenderer::releaseHandle(void* owner, void* handle) {
    auto* self = static_cast<SdlRenderer*>(owner);
    auto* sdlTex = static_cast<SDL_Texture*>(handle);
    // Only a handle still listed in live_ is destroyed, so releasing the same one again does
    // nothing.
    if (self->live_.erase(sdlTex)) SDL_DestroyTexture(sdlTex);
}

// Returns the up-to-date SDL texture of a standalone texture or atlas page, making or refreshing
// it when needed. Null means the size or pixel count does not fit, or SDL could not create it;
// callers then draw nothing.
SDL_Texture* SdlRenderer::textureFor(eng::Texture* tex) {
    tex->markDrawn();
    // A handle made by another renderer does not count: it is released below and a new one is made
    // here.
    if (tex->backendOwner == this && tex->backendHandle) {
        auto* sdlTex = static_cast<SDL_Texture*>(tex->backendHandle);
        if (tex->backendVersion == tex->version()) return sdlTex;
        // Changed pixels (an atlas page that took a new label): upload them again.
        const eng::PixelData src = tex->pixels();
        if (src.size() == size_t(tex->width()) * size_t(tex->height()) * 4) {
            const std::vector<uint8_t> px = bleedTransparentEdges(src.data(), tex->width(), tex->height());
            SDL_UpdateTexture(sdlTex, nullptr, px.data(), tex->width() * 4);
        }
        // Recorded even when the pixel count did not fit, so the old picture stays and the upload
        // is not tried again until the next change.
        tex->backendVersion = tex->version();
        return sdlTex;
    }
    tex->releaseBackendCopy();

    const int w = tex->width(), h = tex->height();
    if (w <= 0 || h <= 0) return nullptr;
    const eng::PixelData src = tex->pixels();
    if (src.size() != size_t(w) * size_t(h) * 4) return nullptr;
    SDL_Texture* sdlTex = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!sdlTex) {
        // Logged once per renderer, since a failing texture would come back here at each draw.
        if (!warnedUpload_) eng::log("desktop: cannot make a %dx%d texture: %s", w, h, SDL_GetError());
        warnedUpload_ = true;
        return nullptr;
    }
    if (tex->isFileBacked()) {
        // The decoded picture is let go right after the upload: no second copy for the bleed.
        auto* px = const_cast<uint8_t*>(src.data());
        bleedTransparentEdgesInPlace(px, w, h);
        SDL_UpdateTexture(sdlTex, nullptr, px, w * 4);
    } else {
        const std::vector<uint8_t> px = bleedTransparentEdges(src.data(), w, h);
        SDL_UpdateTexture(sdlTex, nullptr, px.data(), w * 4);
    }
    SDL_SetTextureScaleMode(sdlTex, SDL_ScaleModeLinear);  // its colour mod stays white: tints go in vertices
    // From here on the destructor and releaseHandle can find the texture; the fields below give
    // the engine texture its way back.
    live_[sdlTex] = tex;
    tex->backendHandle = sdlTex;
    tex->backendOwner = this;
    tex->releaseBackend = &SdlRenderer::releaseHandle;
    tex->backendVersion = tex->version();
    tex->releasePixelsAfterUpload();  // the SDL texture is the copy now
    return sdlTex;
}

void SdlRenderer::beginFrame(eng::Size design, eng::Color4B clear) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_, &w, &h);
    SDL_RenderSetViewport(sdl_, nullptr);
    SDL_SetRenderDrawColor(sdl_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(sdl_);  // the bars too
    // Inside the viewport, coordinates count from the area's corner, so only the scale depends on
    // the area: a design 960 wide over 1920 pixels gives scaleX_ = 2.
    if (area_.w > 0 && area_.h > 0) {
        SDL_RenderSetViewport(sdl_, &area_);
        w = area_.w;
        h = area_.h;
    }
    height_ = design.height;
    // A scale of 0 makes copyQuad and drawTriangles refuse to draw.
    scaleX_ = design.width > 0 ? float(w) / design.width : 0;
    scaleY_ = design.height > 0 ? float(h) / design.height : 0;
}

void SdlRenderer::endFrame() { SDL_RenderSetViewport(sdl_, nullptr); }

namespace {

// Side lengths below this many output pixels, or corners off by more, are not a clean copy.
constexpr float kSnap = 1e-3f;

// The tolerance grows with the first value: 0.001 pixel up to 1, but 2 pixels at 2000.
bool same(float a, float b) { return std::fabs(a - b) <= kSnap * std::max(1.0f, std::fabs(a)); }

}  // namespace

void SdlRenderer::drawQuadVertices(eng::Texture* tex, const eng::Vertex q[4], eng::BlendMode mode) {
    if (tex && copyQuad(tex, q, mode)) return;
    eng::Renderer::drawQuadVertices(tex, q, mode);
}

// The whole texture (or region) over a rectangle turned by a multiple of 90 degrees, one
// colour of white at any alpha: one SDL_RenderCopyEx. False leaves it to the triangles.
bool SdlRenderer::copyQuad(eng::Texture* tex, const eng::Vertex q[4], eng::BlendMode mode) {
    if (scaleX_ <= 0 || scaleY_ <= 0) return false;
    const eng::Color4B c = q[0].color;
    for (int i = 0; i < 4; ++i) {
        const eng::Vertex& v = q[i];
        // Exact 0 or 1 is required: the corner index below is built from these values.
        if (!(v.color == c) || (v.u != 0 && v.u != 1) || (v.v != 0 && v.v != 1)) return false;
    }
    if (c.r != 255 || c.g != 255 || c.b != 255) return false;
    // Corners in output pixels, by texture corner: (0,0), (1,0), (0,1), (1,1) in (u, v).
    SDL_FPoint at[4];
    bool seen[4] = {false, false, false, false};
    for (int i = 0; i < 4; ++i) {
        const eng::Vertex& v = q[i];
        if (!std::isfinite(v.pos.x) || !std::isfinite(v.pos.y)) return false;
        // (1,0) gives 1, (0,1) gives 2 and (1,1) gives 3. Refusing repeats means four vertices
        // fill all of at[].
        const int k = int(v.u) + 2 * int(v.v);
        if (seen[k]) return false;
        seen[k] = true;
        // The design's y runs up and SDL's runs down: y equal to the design height lands on output
        // row 0.
        at[k] = {v.pos.x * scaleX_, (height_ - v.pos.y) * scaleY_};
    }
    const SDL_FPoint o = at[0];
    // (ux, uy) is the side along which u grows, (vx, vy) the side along which v grows.
    const float ux = at[1].x - o.x, uy = at[1].y - o.y, vx = at[2].x - o.x, vy = at[2].y - o.y;
    // A parallelogram with axis-aligned sides.
    if (!same(at[3].x, at[1].x + vx) || !same(at[3].y, at[1].y + vy)) return false;
    double angle;
    bool flipV;
    const float w = std::hypot(ux, uy), h = std::hypot(vx, vy);
    if (w < kSnap || h < kSnap) return false;
    if (std::fabs(uy) <= kSnap && std::fabs(vx) <= kSnap) {  // u along x
        angle = ux > 0 ? 0 : 180;
        // Unflipped, v points down when u points right, and up when u points left. With ux = 100
        // and vy = -50 the angle is 0 and the picture is flipped.
        flipV = (ux > 0) != (vy > 0);
    } else if (std::fabs(ux) <= kSnap && std::fabs(vy) <= kSnap) {  // u along y
        // SDL turns clockwise: at 90 degrees u points down and v points left, so a v pointing
        // right means a flip.
        angle = uy > 0 ? 90 : 270;
        flipV = (uy > 0) != (vx < 0);
    } else {
        return false;
    }
    eng::Texture* page = tex->page() ? tex->page() : tex;
    SDL_Texture* sdlTex = textureFor(page);
    // True also keeps the base class from trying the same quad again.
    if (!sdlTex) return true;  // nothing can draw it
    if (page != tex) tex->markDrawn();
    const SDL_Rect src{tex->pageX(), tex->pageY(), tex->width(), tex->height()};
    const float cx = o.x + (ux + vx) / 2, cy = o.y + (uy + vy) / 2;
    // The rectangle before turning, centred on the quad, because SDL turns it about its centre: a
    // 100 x 50 picture at 90 degrees keeps w = 100 here and covers 50 x 100.
    const SDL_FRect dst{cx - w / 2, cy - h / 2, w, h};
    SDL_SetTextureBlendMode(sdlTex, sdlBlend(mode));
    SDL_SetTextureAlphaMod(sdlTex, c.a);
    SDL_RenderCopyExF(sdl_, sdlTex, &src, &dst, angle, nullptr, flipV ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
    return true;
}

void SdlRenderer::drawTriangles(eng::Texture* tex, const eng::Vertex* v, int count, eng::BlendMode mode) {
    if (!v || count < 3 || scaleX_ <= 0 || scaleY_ <= 0) return;
    SDL_Texture* sdlTex = nullptr;
    // A region draws its rectangle of the page: texture coordinates move into it.
    eng::Texture::UvMap uv;
    if (tex) {
        eng::Texture* page = tex->page();
        if (!tex->uvInPage(uv)) return;
        if (page) tex->markDrawn();
        sdlTex = textureFor(page ? page : tex);
        if (!sdlTex) return;
        SDL_SetTextureBlendMode(sdlTex, sdlBlend(mode));
        // The alpha mod stays on the texture after copyQuad sets it; here alpha travels in the
        // vertices and must not be applied twice.
        SDL_SetTextureAlphaMod(sdlTex, 255);
    } else {
        SDL_SetRenderDrawBlendMode(sdl_, sdlBlend(mode));
    }
    verts_.clear();
    // Leftover vertices are dropped: a count of 7 draws two triangles.
    for (int t = 0; t + 3 <= count; t += 3) {
        bool finite = true;
        for (int k = 0; k < 3; ++k) {
            const eng::Vertex& in = v[t + k];
            finite = finite && std::isfinite(in.pos.x) && std::isfinite(in.pos.y) && std::isfinite(in.u) &&
                     std::isfinite(in.v);
        }
        if (!finite) continue;  // as the software renderer: such a triangle draws nothing
        for (int k = 0; k < 3; ++k) {
            const eng::Vertex& in = v[t + k];
            SDL_Vertex out;
            out.position = {in.pos.x * scaleX_, (height_ - in.pos.y) * scaleY_};
            out.color = {in.color.r, in.color.g, in.color.b, in.color.a};
            // For a region with u0 = 0.25 and us = 0.5, u = 1 becomes 0.75 on the page.
            out.tex_coord = {uv.u0 + in.u * uv.us, uv.v0 + in.v * uv.vs};
            verts_.push_back(out);
        }
    }
    if (!verts_.empty()) SDL_RenderGeometry(sdl_, sdlTex, verts_.data(), int(verts_.size()), nullptr, 0);
}

bool SdlRenderer::readPixels(int& w, int& h, std::vector<uint8_t>& rgba) const {
    if (SDL_GetRendererOutputSize(sdl_, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    // If the read below fails, rgba has already been replaced, so check the result before using
    // it.
    rgba.assign(size_t(w) * size_t(h) * 4, 0);
    return SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4) == 0;
}

}  // namespace desktop
