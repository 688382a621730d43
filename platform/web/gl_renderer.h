// SPDX-License-Identifier: MIT
// WebGL 1 (GLES2) renderer: textured, tinted triangles in design space. A frame's vertices go
// into one buffer at its end, drawn in runs of the same texture and blend; state changes only
// between runs. Opaque quads (opaque texture, full alpha) draw without blending: the same
// pixels, less work for the GPU. Textures are uploaded on first use and freed with the
// engine's texture.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/renderer.h"

namespace web {

class GLRenderer : public eng::Renderer {
public:
    /// Needs a current GL context. ok() is false when the shaders could not be built.
    GLRenderer();
    ~GLRenderer() override;
    bool ok() const { return program_ != 0; }

    /// Drawing-buffer size in pixels; the design area is stretched over all of it.
    void setViewport(int widthPx, int heightPx);

    void beginFrame(eng::Size design, eng::Color4B clear) override;
    void drawTriangles(eng::Texture* tex, const eng::Vertex* v, int count, eng::BlendMode mode) override;
    void endFrame() override;

    /// Textures uploaded and not yet freed (leak checks).
    int liveTextures() const { return liveTextures_; }

private:
    struct GpuVertex {
        float x, y, u, v;
        uint8_t r, g, b, a;
    };
    /// A run of the frame's vertices drawn with one texture and blend.
    struct Run {
        unsigned texture;
        eng::BlendMode mode;
        bool blend;  // false: opaque, drawn without blending
        int first, count;
    };
    unsigned textureFor(eng::Texture* tex);
    bool opaqueTexture(unsigned t) const { return t < opaque_.size() && opaque_[t]; }
    void setOpaque(unsigned t, bool opaque);
    // `t` holds the texture's pixels now.
    void adopt(eng::Texture* tex, unsigned t, bool opaque);
    bool pending(unsigned t) const;
    void flush();
    static void releaseTexture(void* owner, void* handle);

    unsigned program_ = 0, buffer_ = 0, white_ = 0;
    int locScale_ = -1, locSampler_ = -1;
    int aPos_ = -1, aUv_ = -1, aColor_ = -1;
    int width_ = 1, height_ = 1;
    eng::Size design_{768, 1024};
    std::vector<GpuVertex> vertices_;  // the frame's, not yet drawn
    std::vector<Run> runs_;
    std::vector<bool> opaque_;  // by GL texture name: every texel of alpha 255
    size_t bufferBytes_ = 0;    // the buffer's size in GL
    int liveTextures_ = 0;
};

}  // namespace web
