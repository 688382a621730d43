// SPDX-License-Identifier: MIT
// The engine's renderer on an SDL_Renderer, the design area stretched over the game area of
// the output (exact fit; the whole output unless a game area is set); the rest of the output is
// cleared with the frame's clear colour. Untinted quads whose sides lie along the axes (turned
// by a multiple of 90 degrees) go through SDL_RenderCopyEx; everything else through
// SDL_RenderGeometry.
//
// Engine textures are uploaded on first use (a picture file then lets its decoded pixels go),
// and again when their pixels change. An SDL texture dies with its engine texture or with
// this renderer, whichever goes first.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/renderer.h"

namespace desktop {

class SdlRenderer : public eng::Renderer {
public:
    /// `renderer` is not owned and must outlive this object.
    explicit SdlRenderer(SDL_Renderer* renderer);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    void beginFrame(eng::Size design, eng::Color4B clear) override;
    void drawTriangles(eng::Texture* tex, const eng::Vertex* v, int count, eng::BlendMode mode) override;
    void endFrame() override;

    /// The part of the output the design area covers, in output pixels; empty: all of it.
    void setGameArea(SDL_Rect pixels) { area_ = pixels; }

    /// The output as RGBA8 rows top to bottom (read before presenting); false on failure.
    bool readPixels(int& w, int& h, std::vector<uint8_t>& rgba) const;
    /// SDL textures alive now.
    size_t liveTextures() const { return live_.size(); }

protected:
    void drawQuadVertices(eng::Texture* tex, const eng::Vertex q[4], eng::BlendMode mode) override;

private:
    SDL_Texture* textureFor(eng::Texture* tex);
    bool copyQuad(eng::Texture* tex, const eng::Vertex q[4], eng::BlendMode mode);
    static void releaseHandle(void* owner, void* handle);

    SDL_Renderer* sdl_;
    float height_ = 0, scaleX_ = 1, scaleY_ = 1;  // design height; design unit -> output pixel
    SDL_Rect area_{0, 0, 0, 0};
    std::unordered_map<SDL_Texture*, eng::Texture*> live_;
    std::vector<SDL_Vertex> verts_;
    bool warnedUpload_ = false;
};

/// Straight-alpha RGBA8 with every fully transparent texel given the mean colour of its
/// visible neighbours (alpha stays 0), so linear filtering at picture edges does not blend
/// in the colour hidden under transparent texels.
std::vector<uint8_t> bleedTransparentEdges(const std::vector<uint8_t>& rgba, int w, int h);
std::vector<uint8_t> bleedTransparentEdges(const uint8_t* rgba, int w, int h);
void bleedTransparentEdgesInPlace(uint8_t* rgba, int w, int h);

}  // namespace desktop
