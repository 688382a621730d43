// SPDX-License-Identifier: MIT
#include "renderer.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "texture.h"

namespace eng {

// Corners go bottom-left, bottom-right, top-left, top-right, the order drawQuadVertices() splits.
// v is 1 at the bottom because y points up while texture rows run downwards; flipX swaps u and
// leaves the geometry alone.
void Renderer::drawRect(Texture* tex, const Affine& world, Size size, Color4B tint, bool flipX,
                        BlendMode mode) {
    const float left = flipX ? 1.0f : 0.0f, right = flipX ? 0.0f : 1.0f;
    Vertex q[4];
    q[0] = {world.apply({0, 0}), left, 1, tint};
    q[1] = {world.apply({size.width, 0}), right, 1, tint};
    q[2] = {world.apply({0, size.height}), left, 0, tint};
    q[3] = {world.apply({size.width, size.height}), right, 0, tint};
    drawQuad(tex, q, mode);
}

void Renderer::drawQuad(Texture* tex, const Vertex q[4], BlendMode mode) {
    // Without a view size there is nothing to cull against, so the quad goes straight to drawing.
    if (view_.width > 0 && view_.height > 0) {
        // Wholly beyond an edge of the view: no pixel centre can be covered. (NaN never culls.)
        const auto beyond = [&](auto outside) {
            return outside(q[0].pos) && outside(q[1].pos) && outside(q[2].pos) && outside(q[3].pos);
        };
        // The four corners must lie past the same edge. A quad whose corners are outside different
        // edges may still cross the view, so it is kept.
        if (beyond([](Vec2 p) { return p.x <= 0; }) || beyond([&](Vec2 p) { return p.x >= view_.width; }) ||
            beyond([](Vec2 p) { return p.y <= 0; }) || beyond([&](Vec2 p) { return p.y >= view_.height; }))
            return;
        // No width or no height (a node scaled to 0): nothing to cover either.
        if (beyond([&](Vec2 p) { return p.x == q[0].pos.x; }) ||
            beyond([&](Vec2 p) { return p.y == q[0].pos.y; }))
            return;
    }
    drawQuadVertices(tex, q, mode);
}

void Renderer::drawQuadVertices(Texture* tex, const Vertex q[4], BlendMode mode) {
    // Bottom-left, bottom-right, top-left / top-left, bottom-right, top-right.
    const Vertex v[6] = {q[0], q[1], q[2], q[2], q[1], q[3]};
    // Both triangles share the diagonal q[1]-q[2]; the rasteriser's edge rule gives its pixels to
    // one of them, so translucent quads show no seam.
    drawTriangles(tex, v, 6, mode);
}

void TurnedRenderer::beginFrame(Size design, Color4B clear) {
    height_ = design.height;
    // The inner renderer sees the frame with its sides swapped: a 1280x720 design becomes
    // 720x1280.
    const Size turnedArea{design.height, design.width};
    // An unset view area is passed on as an empty Size, not as a swapped one.
    upright_.setViewArea(viewArea().width > 0 ? Size{viewArea().height, viewArea().width} : Size{});
    upright_.beginFrame(turnedArea, clear);
}

void TurnedRenderer::drawTriangles(Texture* tex, const Vertex* v, int count, BlendMode mode) {
    // A negative count becomes 0 here, since converting it to size_t would ask for a huge buffer.
    // The vector is a member so its capacity is reused between draws.
    verts_.resize(size_t(std::max(0, count)));
    for (int i = 0; i < count; ++i) verts_[size_t(i)] = turned(v[i]);
    upright_.drawTriangles(tex, verts_.data(), count, mode);
}

void TurnedRenderer::drawQuadVertices(Texture* tex, const Vertex q[4], BlendMode mode) {
    const Vertex t[4] = {turned(q[0]), turned(q[1]), turned(q[2]), turned(q[3])};
    // Goes through drawQuad(), not drawQuadVertices(), so the turned corners also get the inner
    // renderer's cull test.
    upright_.drawQuad(tex, t, mode);
}

// Members initialise in declaration order, so w_ and h_ must stay declared before design_ and px_,
// which read them. Negative sizes become 0 and leave an empty buffer.
SoftwareRenderer::SoftwareRenderer(int widthPx, int heightPx)
    : w_(std::max(0, widthPx)),
      h_(std::max(0, heightPx)),
      design_(float(w_), float(h_)),
      px_(size_t(w_) * size_t(h_) * 4, 0) {}

// Sets the design size that drawTriangles() scales from, then overwrites every pixel, alpha
// included, without blending.
void SoftwareRenderer::beginFrame(Size design, Color4B clear) {
    design_ = design;
    const uint8_t c[4] = {clear.r, clear.g, clear.b, clear.a};
    for (size_t i = 0; i < px_.size(); i += 4) std::memcpy(&px_[i], c, 4);
}

bool SoftwareRenderer::savePNG(const std::string& path) const { return writePNG(path, w_, h_, px_.data()); }

namespace {

// Vertices are snapped to 1/256 pixel; edge functions are exact 64-bit integers, so two
// triangles sharing an edge agree on every pixel centre (with the top-left rule deciding
// centres that lie exactly on the edge).
constexpr int kSubBits = 8;
constexpr int64_t kOne = int64_t(1) << kSubBits;
// Offset of a pixel centre: the centre of pixel 0 lies at 128.
constexpr int64_t kHalf = kOne / 2;
// Keeps every edge-function product well inside int64.
constexpr double kMaxCoord = double(1 << 21);

// C++ division truncates towards zero, which is wrong for coordinates left of or above the image:
// -7 / 256 gives 0, the floor is -1.
int64_t floorDiv(int64_t a, int64_t b) {  // b > 0
    int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}
// The mirror case: 7 / 256 truncates to 0 but must give 1, while -7 / 256 is already right at 0.
int64_t ceilDiv(int64_t a, int64_t b) {  // b > 0
    int64_t q = a / b;
    return (a % b != 0 && a > 0) ? q + 1 : q;
}

struct Image {
    uint8_t* px;
    int w, h;
};

// A window onto texels owned elsewhere. For a region of a page, w and h bound the region while
// stride is the page width.
struct TexView {
    const uint8_t* px = nullptr;  // straight RGBA8 of the first texel
    int w = 0, h = 0;
    int stride = 0;  // texels from one row to the next
};

// Attributes interpolated over a triangle.
enum { kU, kV, kR, kG, kB, kA, kAttrs };

struct Span {
    float at[kAttrs];  // values at the first pixel centre
    float dx[kAttrs];  // change per pixel to the right
};

// Rounds to nearest and caps at 255. There is no lower bound, so callers must pass values that are
// not negative.
inline uint8_t toByte(float v) { return uint8_t(std::min(255.0f, v + 0.5f)); }

/// Plain colour (no texture), in float.
template <bool kAdd, bool kVary>
void fillColorSpan(uint8_t* dst, int count, const Span& s, const TexView&) {
    float r = s.at[kR], g = s.at[kG], b = s.at[kB], a = s.at[kA];
    for (int i = 0; i < count; ++i, dst += 4) {
        // The first pixel uses the span's start values; stepping happens before each later one.
        // With kVary off, this and the clamps below drop out at compile time.
        if (kVary && i > 0) {
            r += s.dx[kR], g += s.dx[kG], b += s.dx[kB], a += s.dx[kA];
        }
        // Rounding can push interpolated values slightly outside 0..1. The clamped copy is used
        // for blending while the running sums stay unclamped, so stepping remains linear.
        const float ta = kVary ? std::clamp(a, 0.0f, 1.0f) : a;
        // Below this alpha, 255 * ta is under 0.5 and rounding would leave the destination bytes
        // as they were.
        if (ta < 1.0f / 512) continue;
        // The source is premultiplied here, so the blend below is simply source + destination * (1
        // - alpha).
        const float sr = 255 * (kVary ? std::clamp(r, 0.0f, 1.0f) : r) * ta;
        const float sg = 255 * (kVary ? std::clamp(g, 0.0f, 1.0f) : g) * ta;
        const float sb = 255 * (kVary ? std::clamp(b, 0.0f, 1.0f) : b) * ta;
        if (kAdd) {
            dst[0] = toByte(dst[0] + sr);
            dst[1] = toByte(dst[1] + sg);
            dst[2] = toByte(dst[2] + sb);
            dst[3] = toByte(dst[3] + 255 * ta);
        } else {
            const float keep = 1 - ta;
            dst[0] = toByte(sr + dst[0] * keep);
            dst[1] = toByte(sg + dst[1] * keep);
            dst[2] = toByte(sb + dst[2] * keep);
            dst[3] = toByte(255 * ta + dst[3] * keep);
        }
    }
}

// Texels are handled packed as R | G << 8 | B << 16 | A << 24, two channels per 32-bit half.
constexpr uint32_t kLowPair = 0x00FF00FF;

/// Straight to premultiplied alpha (rounded c * a / 255), packed.
inline uint32_t premultipliedTexel(const uint8_t* p) {
    uint32_t t;
    std::memcpy(&t, p, 4);
    // Keeps red in the low byte on big-endian machines too, as the masks and shifts expect.
    if constexpr (std::endian::native == std::endian::big) t = __builtin_bswap32(t);
    const uint32_t a = t >> 24;
    if (a == 255) return t;
    if (a == 0) return 0;
    // Adding 128 and then folding in the high byte gives a rounded division by 255 without
    // dividing. Each product stays below 65536, so red cannot carry into blue. For c = 200, a =
    // 128: 25728, then 25828 >> 8 = 100.
    uint32_t rb = (t & kLowPair) * a + 0x00800080;
    rb = ((rb + ((rb >> 8) & kLowPair)) >> 8) & kLowPair;
    uint32_t g = ((t >> 8) & 0xFF) * a + 0x80;
    g = (g + (g >> 8)) >> 8;
    return rb | g << 8 | a << 24;
}

/// (1 - f) * p + f * q per channel, f in 0..256.
inline uint32_t lerpTexel(uint32_t p, uint32_t q, uint32_t f) {
    // The weights add up to 256, so a channel's sum is at most 255 * 256 = 65280 and fits its
    // 16-bit half.
    const uint32_t nf = 256 - f;
    const uint32_t rb = (((p & kLowPair) * nf + (q & kLowPair) * f) >> 8) & kLowPair;
    const uint32_t ag = ((((p >> 8) & kLowPair) * nf + ((q >> 8) & kLowPair) * f) >> 8) & kLowPair;
    return rb | ag << 8;
}

/// Textured span: bilinear filtering in premultiplied alpha (transparent texels never bleed
/// their colour), fully transparent footprints skipped. `kClamp` is off when every sample
/// of the span lies inside the texture.
template <bool kAdd, bool kVary, bool kClamp, bool kTint>
void textureSpan(uint8_t* dst, int count, int64_t u, int64_t v, int64_t du, int64_t dv, const Span& s,
                 const TexView& t) {
    const int64_t wmax = t.w - 1, hmax = t.h - 1;
    // Tint as 16-bit factors: colour times alpha for r, g, b; alpha for a.
    float r = s.at[kR], g = s.at[kG], b = s.at[kB], a = s.at[kA];
    uint32_t mr = 0, mg = 0, mb = 0, ma = 0;
    const auto setTint = [&] {
        const float ta = std::clamp(a, 0.0f, 1.0f) * 65536;
        // Texels are already premultiplied, so their colour must be scaled by the tint's alpha as
        // well. 65536 stands for 1.0: red 0.5 at alpha 0.5 gives 16384.
        mr = uint32_t(std::clamp(r, 0.0f, 1.0f) * ta + 0.5f);
        mg = uint32_t(std::clamp(g, 0.0f, 1.0f) * ta + 0.5f);
        mb = uint32_t(std::clamp(b, 0.0f, 1.0f) * ta + 0.5f);
        ma = uint32_t(ta + 0.5f);
    };
    setTint();
    for (int i = 0; i < count; ++i, dst += 4, u += du, v += dv) {
        if (kVary && i > 0) {
            r += s.dx[kR], g += s.dx[kG], b += s.dx[kB], a += s.dx[kA];
            setTint();
        }
        // The right shift rounds down for negative coordinates too: -0.25 gives index -1 and
        // weight 192, and clamping then sends both neighbours to texel 0.
        const int64_t ix = u >> 32, iy = v >> 32;
        const uint32_t fx = uint32_t(u >> 24) & 0xFF, fy = uint32_t(v >> 24) & 0xFF;
        const uint8_t *row0, *row1;
        int64_t x0, x1;
        if (kClamp) {
            x0 = std::clamp<int64_t>(ix, 0, wmax);
            x1 = std::clamp<int64_t>(ix + 1, 0, wmax);
            // Clamps to the view's rectangle, not the page, so neighbouring images on a page do
            // not bleed in at the edges.
            row0 = t.px + std::clamp<int64_t>(iy, 0, hmax) * t.stride * 4;
            row1 = t.px + std::clamp<int64_t>(iy + 1, 0, hmax) * t.stride * 4;
        } else {
            // No bounds checks here: fillTextureSpan() must have shown that ix + 1 and iy + 1
            // exist for the whole span.
            x0 = ix;
            x1 = ix + 1;
            row0 = t.px + iy * t.stride * 4;
            row1 = row0 + t.stride * 4;
        }
        uint32_t p;
        // The sample falls on a texel centre, as in unscaled drawing aligned to pixels, so one
        // fetch replaces four.
        if ((fx | fy) == 0) {
            p = premultipliedTexel(row0 + x0 * 4);
        } else {
            const uint32_t t00 = premultipliedTexel(row0 + x0 * 4), t01 = premultipliedTexel(row0 + x1 * 4),
                           t10 = premultipliedTexel(row1 + x0 * 4), t11 = premultipliedTexel(row1 + x1 * 4);
            if ((t00 | t01 | t10 | t11) == 0) continue;
            p = lerpTexel(lerpTexel(t00, t01, fx), lerpTexel(t10, t11, fx), fy);
        }
        uint32_t sa = p >> 24, sr = p & 0xFF, sg = (p >> 8) & 0xFF, sb = (p >> 16) & 0xFF;
        if (kTint) {
            // Adding 32768 rounds to nearest; a factor of 65536 returns the channel unchanged.
            sa = (sa * ma + 32768) >> 16;
            sr = (sr * mr + 32768) >> 16;
            sg = (sg * mg + 32768) >> 16;
            sb = (sb * mb + 32768) >> 16;
        }
        if (sa == 0) continue;
        if (kAdd) {
            dst[0] = uint8_t(std::min<uint32_t>(255, dst[0] + sr));
            dst[1] = uint8_t(std::min<uint32_t>(255, dst[1] + sg));
            dst[2] = uint8_t(std::min<uint32_t>(255, dst[2] + sb));
            dst[3] = uint8_t(std::min<uint32_t>(255, dst[3] + sa));
        } else if (sa == 255) {
            dst[0] = uint8_t(sr);
            dst[1] = uint8_t(sg);
            dst[2] = uint8_t(sb);
            dst[3] = 255;
        } else {
            // Multiplying by 257 stretches 0..255 to 0..65535. With sa = 128, keep is 32640 and a
            // destination of 200 contributes 100. The sums are capped because the two parts are
            // rounded separately.
            const uint32_t keep = 65536 - sa * 257;  // 1 - sa/255 in 16 bits
            dst[0] = uint8_t(std::min<uint32_t>(255, sr + ((dst[0] * keep + 32768) >> 16)));
            dst[1] = uint8_t(std::min<uint32_t>(255, sg + ((dst[1] * keep + 32768) >> 16)));
            dst[2] = uint8_t(std::min<uint32_t>(255, sb + ((dst[2] * keep + 32768) >> 16)));
            dst[3] = uint8_t(std::min<uint32_t>(255, sa + ((dst[3] * keep + 32768) >> 16)));
        }
    }
}

// Converts the span to fixed point and picks the cheapest textureSpan() variant that is still
// correct, so the per-pixel loop need not test for clamping or tint.
template <bool kAdd, bool kVary>
void fillTextureSpan(uint8_t* dst, int count, const Span& s, const TexView& t) {
    constexpr double kFix = 4294967296.0;  // texel coordinates with 32 fractional bits
    const auto fix = [](float x, double limit) {
        // Clamping comes before the cast because converting a double outside the int64 range is
        // undefined.
        return int64_t(std::clamp(double(x), -limit, limit) * kFix);
    };
    const int64_t u = fix(s.at[kU], 1 << 20), v = fix(s.at[kV], 1 << 20);
    const int64_t du = fix(s.dx[kU], 1 << 16), dv = fix(s.dx[kV], 1 << 16);
    // Coordinates change linearly along the span, so checking its two ends bounds every sample
    // between them.
    const int64_t u1 = u + du * (count - 1), v1 = v + dv * (count - 1);
    // The comparison with w - 1 is strict because filtering also reads the next texel: at width 64
    // the last allowed index is 62. A texture one texel wide or high therefore takes the clamping
    // path.
    const bool inside = std::min(u, u1) >= 0 && (std::max(u, u1) >> 32) < t.w - 1 && std::min(v, v1) >= 0 &&
                        (std::max(v, v1) >> 32) < t.h - 1;
    // Opaque white needs no tint.
    const bool white = !kVary && s.at[kR] == 1 && s.at[kG] == 1 && s.at[kB] == 1 && s.at[kA] == 1;
    if (inside && white)
        textureSpan<kAdd, kVary, false, false>(dst, count, u, v, du, dv, s, t);
    else if (inside)
        textureSpan<kAdd, kVary, false, true>(dst, count, u, v, du, dv, s, t);
    else if (white)
        textureSpan<kAdd, kVary, true, false>(dst, count, u, v, du, dv, s, t);
    else
        textureSpan<kAdd, kVary, true, true>(dst, count, u, v, du, dv, s, t);
}

using SpanFn = void (*)(uint8_t*, int, const Span&, const TexView&);

// The table order must match the index bits: 4 for texture, 2 for additive, 1 for varying colour.
// Textured, additive and constant gives 6, fillTextureSpan<true, false>.
SpanFn pickSpan(bool tex, bool add, bool vary) {
    static const SpanFn table[8] = {
        fillColorSpan<false, false>,  fillColorSpan<false, true>,    fillColorSpan<true, false>,
        fillColorSpan<true, true>,    fillTextureSpan<false, false>, fillTextureSpan<false, true>,
        fillTextureSpan<true, false>, fillTextureSpan<true, true>,
    };
    return table[(tex ? 4 : 0) | (add ? 2 : 0) | (vary ? 1 : 0)];
}

// u and v are held in texels, shifted by half a texel, and colours as 0..1.
struct PixelVertex {
    int64_t x, y;  // fixed point, y down
    float attr[kAttrs];
};

// Fills a triangle row by row: the three edge functions are solved for the first and last covered
// pixel, and the span filler runs once for that range.
void rasterTriangle(Image img, PixelVertex v0, PixelVertex v1, PixelVertex v2, const TexView& tex,
                    SpanFn fill) {
    // Twice the signed area. Zero means a degenerate triangle, which would also make det zero
    // below.
    int64_t area = (v1.x - v0.x) * (v2.y - v0.y) - (v1.y - v0.y) * (v2.x - v0.x);
    if (area == 0) return;
    // Mirrored geometry arrives with the opposite winding. Swapping two whole vertices makes the
    // inside positive for both windings and keeps attributes with their corners.
    if (area < 0) {
        std::swap(v1, v2);
        area = -area;
    }
    const PixelVertex* p[3] = {&v0, &v1, &v2};

    int64_t minX = std::min({v0.x, v1.x, v2.x}), maxX = std::max({v0.x, v1.x, v2.x});
    int64_t minY = std::min({v0.y, v1.y, v2.y}), maxY = std::max({v0.y, v1.y, v2.y});
    // Finds the pixels whose centres lie within the bounds, cut to the image. A left bound of 300
    // gives ceil(172 / 256) = 1, centre 384; a right bound of 300 gives pixel 0, centre 128.
    int64_t xlo = std::max<int64_t>(0, ceilDiv(minX - kHalf, kOne));
    int64_t xhi = std::min<int64_t>(img.w - 1, floorDiv(maxX - kHalf, kOne));
    int64_t ylo = std::max<int64_t>(0, ceilDiv(minY - kHalf, kOne));
    int64_t yhi = std::min<int64_t>(img.h - 1, floorDiv(maxY - kHalf, kOne));
    if (xlo > xhi || ylo > yhi) return;

    // Edge i runs from vertex i+1 to i+2; inside means E >= threshold on all three.
    int64_t rowE[3], stepX[3], stepY[3], threshold[3];
    const int64_t qx = xlo * kOne + kHalf, qy = ylo * kOne + kHalf;
    for (int i = 0; i < 3; ++i) {
        const PixelVertex& a = *p[(i + 1) % 3];
        const PixelVertex& b = *p[(i + 2) % 3];
        int64_t dx = b.x - a.x, dy = b.y - a.y;
        rowE[i] = dx * (qy - a.y) - dy * (qx - a.x);
        // Moving one pixel right changes the edge function by -dy * kOne, and one row down by dx *
        // kOne, so later values need no multiplication.
        stepX[i] = -dy * kOne;
        stepY[i] = dx * kOne;
        // With y down and positive area, left edges run upwards and top edges run right. Other
        // edges need E >= 1, which for integers means strictly inside, so a centre on a shared
        // edge is drawn once.
        bool topLeft = dy < 0 || (dy == 0 && dx > 0);
        threshold[i] = topLeft ? 0 : 1;
    }

    // Attribute planes in pixel units.
    const double x0 = double(v0.x) / kOne, y0 = double(v0.y) / kOne;
    const double e1x = double(v1.x - v0.x) / kOne, e1y = double(v1.y - v0.y) / kOne;
    const double e2x = double(v2.x - v0.x) / kOne, e2y = double(v2.y - v0.y) / kOne;
    const double det = e1x * e2y - e2x * e1y;
    double ddx[kAttrs], ddy[kAttrs];
    for (int k = 0; k < kAttrs; ++k) {
        double d1 = double(v1.attr[k]) - v0.attr[k], d2 = double(v2.attr[k]) - v0.attr[k];
        // Solves the two edge equations for the attribute's change per pixel in x and y. It uses
        // the vertices after the swap above, so signs agree with det.
        ddx[k] = (d1 * e2y - d2 * e1y) / det;
        ddy[k] = (d2 * e1x - d1 * e2x) / det;
    }

    Span span;
    for (int k = 0; k < kAttrs; ++k) span.dx[k] = float(ddx[k]);
    for (int64_t y = ylo; y <= yhi; ++y) {
        int64_t first = xlo, last = xhi;
        for (int i = 0; i < 3 && first <= last; ++i) {
            if (stepX[i] > 0) {
                // Solves E + n * step >= threshold for the smallest n. With E = -1000, step 512
                // and threshold 0, n is 2.
                first = std::max(first, xlo + ceilDiv(threshold[i] - rowE[i], stepX[i]));
            } else if (stepX[i] < 0) {
                // E falls to the right here, so the edge limits the last pixel instead.
                last = std::min(last, xlo + floorDiv(rowE[i] - threshold[i], -stepX[i]));
            } else if (rowE[i] < threshold[i]) {
                // The edge is horizontal and the whole row lies outside it; an empty range ends
                // the loop.
                last = first - 1;
            }
        }
        if (first <= last) {
            const double cx = double(first) + 0.5 - x0, cy = double(y) + 0.5 - y0;
            // Start values come afresh from the plane on each row, so float stepping errors do not
            // build up from row to row.
            for (int k = 0; k < kAttrs; ++k) span.at[k] = float(v0.attr[k] + cx * ddx[k] + cy * ddy[k]);
            uint8_t* row = img.px + (size_t(y) * size_t(img.w) + size_t(first)) * 4;
            fill(row, int(last - first + 1), span, tex);
        }
        // Must run for rows without pixels as well, or the edge values would fall behind y.
        for (int i = 0; i < 3; ++i) rowE[i] += stepY[i];
    }
}

}  // namespace

namespace detail {
/// Called by a dying texture.
void forgetTexture(const Texture*) {}
}  // namespace detail

// Maps design coordinates to pixels and rasterises each triangle in list order, so later ones
// blend over earlier ones.
void SoftwareRenderer::drawTriangles(Texture* tex, const Vertex* v, int count, BlendMode mode) {
    if (!v || count < 3 || w_ == 0 || h_ == 0) return;
    // Written as a negated comparison so that NaN is rejected along with zero and negative sizes.
    if (!(design_.width > 0) || !(design_.height > 0)) return;
    TexView view;
    if (tex) {
        if (tex->width() <= 0 || tex->height() <= 0) return;
        // A region samples its rectangle of the page, clamped at the rectangle's edges.
        Texture* src = tex->page() ? tex->page() : tex;
        const PixelData px = src->pixels();
        // Fewer pixels than the dimensions promise, for instance none, would mean reading past the
        // buffer, so the whole draw is dropped.
        if (px.size() < size_t(src->width()) * size_t(src->height()) * 4) return;
        // Points at the region's first texel inside the page; nothing is copied.
        view.px = px.data() + (size_t(tex->pageY()) * size_t(src->width()) + size_t(tex->pageX())) * 4;
        view.w = tex->width();
        view.h = tex->height();
        view.stride = src->width();
        tex->markDrawn();
        if (src != tex) src->markDrawn();
    }
    const double sx = double(w_) / design_.width, sy = double(h_) / design_.height;
    Image img{px_.data(), w_, h_};
    // Leftover vertices are ignored: a count of 7 draws two triangles.
    for (int t = 0; t + 3 <= count; t += 3) {
        PixelVertex pv[3];
        bool ok = true, vary = false, visible = false;
        for (int k = 0; k < 3; ++k) {
            const Vertex& in = v[t + k];
            double px = double(in.pos.x) * sx;
            // Design y points up but row 0 is the top: at height 720 and scale 1, y = 700 lands at
            // 20.
            double py = (double(design_.height) - double(in.pos.y)) * sy;
            // Must be tested before the clamp, which would turn an infinity into an ordinary
            // coordinate.
            if (!std::isfinite(px) || !std::isfinite(py)) ok = false;
            px = std::clamp(px, -kMaxCoord, kMaxCoord);
            py = std::clamp(py, -kMaxCoord, kMaxCoord);
            pv[k].x = std::llround(px * kOne);
            pv[k].y = std::llround(py * kOne);
            // Texel centres sit at half-integers, so the shift makes whole numbers mean centres. u
            // = 0.5 at width 64 gives 31.5, an even mix of texels 31 and 32.
            pv[k].attr[kU] = in.u * float(view.w) - 0.5f;
            pv[k].attr[kV] = in.v * float(view.h) - 0.5f;
            pv[k].attr[kR] = in.color.r / 255.0f;
            pv[k].attr[kG] = in.color.g / 255.0f;
            pv[k].attr[kB] = in.color.b / 255.0f;
            pv[k].attr[kA] = in.color.a / 255.0f;
            // One colour at all three corners allows the cheaper fillers that skip per-pixel
            // stepping.
            if (!(in.color == v[t].color)) vary = true;
            if (in.color.a != 0) visible = true;
        }
        if (!ok || !visible) continue;
        // A NaN or infinity in any of the six values makes the sum non-finite, so one test covers
        // them.
        if (!std::isfinite(pv[0].attr[kU] + pv[1].attr[kU] + pv[2].attr[kU] + pv[0].attr[kV] +
                           pv[1].attr[kV] + pv[2].attr[kV]))
            continue;
        rasterTriangle(img, pv[0], pv[1], pv[2], view,
                       pickSpan(tex != nullptr, mode == BlendMode::Additive, vary));
    }
}

// Expects tightly packed RGBA rows, top row first; returns false for empty sizes, a null buffer or
// a failed write.
bool writePNG(const std::string& path, int w, int h, const uint8_t* rgba) {
    if (w <= 0 || h <= 0 || !rgba) return false;
    return stbi_write_png(path.c_str(), w, h, 4, rgba, w * 4) != 0;
}

// Decodes to four channels whatever the file holds. The outputs are assigned after the checks, so
// a failed load leaves them untouched.
bool readImage(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgba) {
    int iw = 0, ih = 0, channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &iw, &ih, &channels, 4);
    if (!data) return false;
    if (iw <= 0 || ih <= 0) {
        stbi_image_free(data);
        return false;
    }
    // Copies the pixels because stb owns its buffer, which has to go back through
    // stbi_image_free().
    rgba.assign(data, data + size_t(iw) * size_t(ih) * 4);
    stbi_image_free(data);
    w = iw;
    h = ih;
    return true;
}

}  // namespace eng
