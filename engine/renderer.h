// SPDX-License-Identifier: MIT
// Drawing: textured triangles in design space, and a software implementation for PNG frames.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "math.h"

namespace eng {

class Texture;

struct Vertex {
    Vec2 pos;            // design space
    float u = 0, v = 0;  // 0..1, v = 0 at the top row
    Color4B color;       // multiplied into the texel
};

enum class BlendMode { Alpha, Additive };

class Renderer {
public:
    virtual ~Renderer() = default;
    /// Starts a frame covering the design area `design`.
    virtual void beginFrame(Size design, Color4B clear) = 0;
    /// Triangles (vertex count a multiple of 3); a null texture draws plain colour.
    virtual void drawTriangles(Texture* tex, const Vertex* v, int count, BlendMode mode) = 0;
    virtual void endFrame() = 0;
    /// The 4 corners of a quad in order bottom-left, bottom-right, top-left, top-right. A quad
    /// wholly outside the view area (see setViewArea) is skipped.
    void drawQuad(Texture* tex, const Vertex q[4], BlendMode mode = BlendMode::Alpha);
    /// The whole of `tex` over the rectangle (0, 0)-(size) of a node placed by `world`, tinted;
    /// `flipX` mirrors the picture left to right.
    void drawRect(Texture* tex, const Affine& world, Size size, Color4B tint, bool flipX = false,
                  BlendMode mode = BlendMode::Alpha);
    /// The design area the frame shows; quads outside it are not drawn. Empty: no skipping.
    void setViewArea(Size design) { view_ = design; }
    Size viewArea() const { return view_; }

protected:
    /// Draws one quad (two triangles by default; a renderer may have a faster way).
    virtual void drawQuadVertices(Texture* tex, const Vertex q[4], BlendMode mode);

private:
    Size view_;
};

/// Draws into another renderer with the design area turned a quarter turn anticlockwise: design
/// point (x, y) of a design area H high lands at (H - y, x) of the other renderer's H x W area.
class TurnedRenderer : public Renderer {
public:
    explicit TurnedRenderer(Renderer& upright) : upright_(upright) {}
    void beginFrame(Size design, Color4B clear) override;
    void drawTriangles(Texture* tex, const Vertex* v, int count, BlendMode mode) override;
    void endFrame() override { upright_.endFrame(); }

protected:
    void drawQuadVertices(Texture* tex, const Vertex q[4], BlendMode mode) override;

private:
    Vertex turned(const Vertex& v) const { return {{height_ - v.pos.y, v.pos.x}, v.u, v.v, v.color}; }

    Renderer& upright_;
    float height_ = 0;
    std::vector<Vertex> verts_;
};

/// CPU rasteriser into an RGBA image of a chosen pixel size (exact fit of the design area).
class SoftwareRenderer : public Renderer {
public:
    SoftwareRenderer(int widthPx, int heightPx);
    void beginFrame(Size design, Color4B clear) override;
    void drawTriangles(Texture* tex, const Vertex* v, int count, BlendMode mode) override;
    void endFrame() override {}
    int width() const { return w_; }
    int height() const { return h_; }
    /// RGBA8 rows top to bottom.
    const std::vector<uint8_t>& pixels() const { return px_; }
    bool savePNG(const std::string& path) const;

private:
    int w_, h_;
    Size design_;
    std::vector<uint8_t> px_;
};

/// Writes RGBA8 pixels as PNG; false on failure.
bool writePNG(const std::string& path, int w, int h, const uint8_t* rgba);
/// Reads a PNG/JPEG file into RGBA8; false on failure.
bool readImage(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgba);

}  // namespace eng
