// SPDX-License-Identifier: MIT
#include "sdl_renderer.h"

#include <cmath>

#include "engine/log.h"
#include "engine/texture.h"

namespace desktop {

std::vector<uint8_t> bleedTransparentEdges(const std::vector<uint8_t>& rgba, int w, int h) {
    std::vector<uint8_t> out = rgba;
    if (w <= 0 || h <= 0 || rgba.size() != size_t(w) * size_t(h) * 4) return out;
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
                    if (p[3] == 0) continue;
                    sum[0] += p[0];
                    sum[1] += p[1];
                    sum[2] += p[2];
                    ++n;
                }
            }
            if (n == 0) continue;
            uint8_t* o = &out[(size_t(y) * size_t(w) + size_t(x)) * 4];
            for (int c = 0; c < 3; ++c) o[c] = uint8_t((sum[c] + n / 2) / n);
        }
    }
    return out;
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
        tex->backendHandle = nullptr;
        tex->backendOwner = nullptr;
        tex->releaseBackend = nullptr;
        SDL_DestroyTexture(handle);
    }
}

void SdlRenderer::releaseHandle(void* owner, void* handle) {
    auto* self = static_cast<SdlRenderer*>(owner);
    auto* sdlTex = static_cast<SDL_Texture*>(handle);
    if (self->live_.erase(sdlTex)) SDL_DestroyTexture(sdlTex);
}

SDL_Texture* SdlRenderer::textureFor(eng::Texture* tex) {
    if (tex->backendOwner == this && tex->backendHandle) return static_cast<SDL_Texture*>(tex->backendHandle);
    if (tex->backendHandle && tex->releaseBackend) tex->releaseBackend(tex->backendOwner, tex->backendHandle);
    tex->backendHandle = tex->backendOwner = nullptr;
    tex->releaseBackend = nullptr;

    const int w = tex->width(), h = tex->height();
    if (w <= 0 || h <= 0) return nullptr;
    SDL_Texture* sdlTex = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!sdlTex) {
        if (!warnedUpload_) eng::log("desktop: cannot make a %dx%d texture: %s", w, h, SDL_GetError());
        warnedUpload_ = true;
        return nullptr;
    }
    const std::vector<uint8_t> px = bleedTransparentEdges(tex->pixels(), w, h);
    SDL_UpdateTexture(sdlTex, nullptr, px.data(), w * 4);
    SDL_SetTextureScaleMode(sdlTex, SDL_ScaleModeLinear);
    live_[sdlTex] = tex;
    tex->backendHandle = sdlTex;
    tex->backendOwner = this;
    tex->releaseBackend = &SdlRenderer::releaseHandle;
    return sdlTex;
}

void SdlRenderer::beginFrame(eng::Size design, eng::Color4B clear) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_, &w, &h);
    SDL_RenderSetViewport(sdl_, nullptr);
    SDL_SetRenderDrawColor(sdl_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(sdl_);  // the bars too
    if (area_.w > 0 && area_.h > 0) {
        SDL_RenderSetViewport(sdl_, &area_);
        w = area_.w;
        h = area_.h;
    }
    height_ = design.height;
    scaleX_ = design.width > 0 ? float(w) / design.width : 0;
    scaleY_ = design.height > 0 ? float(h) / design.height : 0;
}

void SdlRenderer::endFrame() { SDL_RenderSetViewport(sdl_, nullptr); }

void SdlRenderer::drawTriangles(eng::Texture* tex, const eng::Vertex* v, int count, eng::BlendMode mode) {
    if (!v || count < 3 || scaleX_ <= 0 || scaleY_ <= 0) return;
    SDL_Texture* sdlTex = nullptr;
    if (tex) {
        sdlTex = textureFor(tex);
        if (!sdlTex) return;
        SDL_SetTextureBlendMode(sdlTex, sdlBlend(mode));
    } else {
        SDL_SetRenderDrawBlendMode(sdl_, sdlBlend(mode));
    }
    verts_.clear();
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
            out.tex_coord = {in.u, in.v};
            verts_.push_back(out);
        }
    }
    if (!verts_.empty()) SDL_RenderGeometry(sdl_, sdlTex, verts_.data(), int(verts_.size()), nullptr, 0);
}

bool SdlRenderer::readPixels(int& w, int& h, std::vector<uint8_t>& rgba) const {
    if (SDL_GetRendererOutputSize(sdl_, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    rgba.assign(size_t(w) * size_t(h) * 4, 0);
    return SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4) == 0;
}

}  // namespace desktop
