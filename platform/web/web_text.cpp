// SPDX-License-Identifier: MIT
// Names in any script in the browser: the page's own text drawing (canvas 2D fillText, with the
// browser's shaping, bidi and font fallback) into a texture, the game font first.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/text_shaper.h"
#include "engine/texture.h"
#include "web_platform.h"

// The page's name of the font file `file` (in the virtual file system), made once; null when
// the browser cannot read it.
// clang-format off
EM_JS(void, tavrin_text_setup, (), {
    var fonts = {};
    Module.tavrinTextFace = function(file) {
        if (!(file in fonts)) {
            fonts[file] = null;
            try {
                var face = new FontFace("tavrin-font-" + Object.keys(fonts).length, FS.readFile(file));
                document.fonts.add(face);
                face.load().catch(function() {});
                fonts[file] = face.family;
            } catch (e) {}
        }
        return fonts[file];
    };
    var files = [];
    try {
        files = FS.readdir("/assets/fonts").filter(function(n) { return /[.][ot]tf$/i.test(n); });
    } catch (e) {}
    var c = Module.tavrinTextCanvas || (Module.tavrinTextCanvas = document.createElement("canvas"));
    files.unshift("");
    var warm = function() {
        if (!files.length) return;
        var n = files.shift(), file = "/assets/fonts/" + n;
        try {
            if (!n || FS.lookupPath(file).node.usedBytes) {
                var family = n ? Module.tavrinTextFace(file) : null;
                var ctx = c.getContext("2d", { willReadFrequently: true });
                ctx.font = "20px " + (family ? "\"" + family + "\", " : "") + "sans-serif";
                ctx.measureText("Tavrin");
                ctx.fillText("Tavrin", 0, 20);
                ctx.getImageData(0, 0, 1, 1);
            }
        } catch (e) {}
        setTimeout(warm, 0);
    };
    setTimeout(warm, 0);
});
// clang-format on

// Draws one line of `text` at `size` CSS pixels with the font file `font` (in the virtual file
// system) first, as a right-to-left paragraph when `rtl`; returns malloc'd straight RGBA and its
// size, or null.
// clang-format off
EM_JS(uint8_t*, tavrin_canvas_text, (const char* text, const char* font, float size, int r, int g, int b,
                                     int rtl, int* outW, int* outH), {
    var s = UTF8ToString(text), file = UTF8ToString(font);
    var family = Module.tavrinTextFace(file);
    var c = Module.tavrinTextCanvas || (Module.tavrinTextCanvas = document.createElement("canvas"));
    var ctx = c.getContext("2d", { willReadFrequently: true });
    var css = size + "px " + (family ? "\"" + family + "\", " : "") + "sans-serif";
    ctx.font = css;
    ctx.direction = rtl ? "rtl" : "ltr";
    ctx.textAlign = "left";
    var m = ctx.measureText(s);
    var ascent = Math.ceil(Math.max(m.fontBoundingBoxAscent || size, m.actualBoundingBoxAscent || 0));
    var descent = Math.ceil(Math.max(m.fontBoundingBoxDescent || size * 0.3, m.actualBoundingBoxDescent || 0));
    var left = Math.ceil(Math.max(0, m.actualBoundingBoxLeft || 0));
    var w = Math.min(16384, Math.ceil(Math.max(m.width, (m.actualBoundingBoxRight || 0))) + left);
    var h = Math.min(16384, ascent + descent);
    if (!(w > 0 && h > 0)) return 0;
    c.width = w;
    c.height = h;
    ctx.font = css;  // a resized canvas forgets it
    ctx.direction = rtl ? "rtl" : "ltr";
    ctx.textAlign = "left";
    ctx.textBaseline = "alphabetic";
    ctx.fillStyle = "rgb(" + r + "," + g + "," + b + ")";
    ctx.clearRect(0, 0, w, h);
    ctx.fillText(s, left, ascent);
    var px = ctx.getImageData(0, 0, w, h).data;
    for (var i = 0; i < px.length; i += 4) {
        if (px[i + 3] === 0) { px[i] = r; px[i + 1] = g; px[i + 2] = b; }  // no dark fringe
    }
    var p = _malloc(px.length);
    if (!p) return 0;
    HEAPU8.set(px, p);
    HEAP32[outW >> 2] = w;
    HEAP32[outH >> 2] = h;
    Module.tavrinShapedTexts = (Module.tavrinShapedTexts || 0) + 1;
    return p;
});
// clang-format on

namespace web {

namespace {

class CanvasShaper : public eng::text::Shaper {
public:
    eng::Texture* render(const std::string& utf8, const std::string& fontPath, float size, eng::Color3B color,
                         bool rightToLeft) override {
        int w = 0, h = 0;
        uint8_t* p = tavrin_canvas_text(utf8.c_str(), fontPath.c_str(), size, color.r, color.g, color.b,
                                        rightToLeft ? 1 : 0, &w, &h);
        if (!p) return nullptr;
        std::vector<uint8_t> rgba(p, p + size_t(w) * size_t(h) * 4);
        std::free(p);
        return eng::Texture::createWithPixels(w, h, std::move(rgba));
    }
};

}  // namespace

// (The page's text drawing and the fonts already in the file system are warmed up meanwhile, in
// tasks of their own: a screen's first text costs its first frame less then.)
std::unique_ptr<eng::text::Shaper> makeTextShaper() {
    tavrin_text_setup();
    return std::make_unique<CanvasShaper>();
}

}  // namespace web
