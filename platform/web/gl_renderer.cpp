// SPDX-License-Identifier: MIT
#include "gl_renderer.h"

#include <GLES2/gl2.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "engine/log.h"
#include "engine/texture.h"

// A picture the page has decoded already (off the page's thread, as an ImageBitmap already
// premultiplied, to the texels premultiplied() gives): uploaded into the GL texture `tex` as it
// is (WebGL applies no unpack flags to an ImageBitmap). 0 when the page has none of that size
// (the caller decodes it), 2 when the picture has no alpha channel, else 1. Each picture goes
// up from the page once.
// clang-format off
// A picture uploaded ahead (tavrin_gl_ahead) takes the place of the GL texture `tex` made for it.
EM_JS(int, tavrin_gl_picture, (const char* path, unsigned tex, int w, int h), {
    var pictures = Module.tavrinPictures;
    var name = UTF8ToString(path);
    var p = pictures && pictures.get(name);
    if (!p || (!p.bitmap && !p.texture)) return 0;
    pictures.delete(name);
    var gl = GLctx;
    if (p.texture) {
        if (p.width !== w || p.height !== h) { gl.deleteTexture(p.texture); return 0; }
        gl.deleteTexture(GL.textures[tex]);
        p.texture.name = tex;
        GL.textures[tex] = p.texture;
        gl.bindTexture(gl.TEXTURE_2D, p.texture);
        return p.opaque ? 2 : 1;
    }
    var b = p.bitmap;
    if (b.width !== w || b.height !== h) { b.close(); return 0; }
    gl.bindTexture(gl.TEXTURE_2D, GL.textures[tex]);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, b);
    b.close();
    return p.opaque ? 2 : 1;
});

// From now on the pictures the page has decoded go to the GPU ahead of their first frame, one
// a task between the page's other work (Module.tavrinUploadAhead, also called as more come),
// each into a texture of its own set up as newTexture() sets one up; the texture bound before
// is bound again after each.
EM_JS(void, tavrin_gl_ahead, (), {
    var gl = GLctx, pictures = Module.tavrinPictures, timer = null;
    if (!gl || !pictures) return;
    function one() {
        timer = null;
        var it = pictures.values(), e;
        for (e = it.next(); !e.done; e = it.next()) if (e.value.bitmap) break;
        if (e.done || gl.isContextLost()) return;
        var p = e.value, b = p.bitmap, was = gl.getParameter(gl.TEXTURE_BINDING_2D), t = gl.createTexture();
        p.bitmap = null;
        if (t) {
            gl.bindTexture(gl.TEXTURE_2D, t);
            gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
            gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
            gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
            gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
            gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, b);
            gl.bindTexture(gl.TEXTURE_2D, was);
            p.texture = t;
            p.width = b.width;
            p.height = b.height;
            p.release = function() { gl.deleteTexture(t); };
        }
        b.close();
        Module.tavrinUploadAhead();
    }
    Module.tavrinUploadAhead = function() { if (!timer) timer = setTimeout(one, 0); };
    Module.tavrinUploadAhead.busy = function() { return timer !== null; };
    Module.tavrinUploadAhead();
});
// clang-format on

namespace web {

namespace {

// The renderer whose GL objects are alive; textures of any other owner are left alone.
GLRenderer* gLive = nullptr;

const char* kVertexShader = R"(
attribute vec2 aPos;
attribute vec2 aUv;
attribute vec4 aColor;
uniform vec2 uScale;
varying vec2 vUv;
varying vec4 vColor;
void main() {
    gl_Position = vec4(aPos * uScale - 1.0, 0.0, 1.0);
    vUv = aUv;
    vColor = aColor;
}
)";

// Texels are premultiplied on upload; the tint multiplies colour and alpha, as the software
// renderer does, so both blend modes take the source colour as it comes (ONE, ...).
const char* kFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D uTex;
varying vec2 vUv;
varying vec4 vColor;
void main() {
    vec4 t = texture2D(uTex, vUv);
    gl_FragColor = vec4(t.rgb * vColor.rgb * vColor.a, t.a * vColor.a);
}
)";

GLuint compile(GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "tavrin: shader does not compile: %s\n", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// A texture with its sampling set; no pixels yet.
GLuint newTexture() {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamping is also what lets WebGL 1 sample textures whose sides are not powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

GLuint makeTexture(int w, int h, const uint8_t* rgba) {
    GLuint t = newTexture();
    if (t) glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return t;
}

}  // namespace

GLRenderer::GLRenderer() {
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (vs && fs) {
        GLuint p = glCreateProgram();
        glAttachShader(p, vs);
        glAttachShader(p, fs);
        glLinkProgram(p);
        GLint ok = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &ok);
        if (ok) {
            program_ = p;
        } else {
            std::fprintf(stderr, "tavrin: shader program does not link\n");
            glDeleteProgram(p);
        }
    }
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (!program_) return;

    aPos_ = glGetAttribLocation(program_, "aPos");
    aUv_ = glGetAttribLocation(program_, "aUv");
    aColor_ = glGetAttribLocation(program_, "aColor");
    locScale_ = glGetUniformLocation(program_, "uScale");
    locSampler_ = glGetUniformLocation(program_, "uTex");
    glGenBuffers(1, &buffer_);
    const uint8_t white[4] = {255, 255, 255, 255};
    white_ = makeTexture(1, 1, white);
    setOpaque(white_, true);
    tavrin_gl_ahead();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    gLive = this;
}

GLRenderer::~GLRenderer() {
    if (gLive == this) gLive = nullptr;
    if (white_) glDeleteTextures(1, &white_);
    if (buffer_) glDeleteBuffers(1, &buffer_);
    if (program_) glDeleteProgram(program_);
}

void GLRenderer::setViewport(int widthPx, int heightPx) {
    width_ = widthPx > 0 ? widthPx : 1;
    height_ = heightPx > 0 ? heightPx : 1;
}

void GLRenderer::beginFrame(eng::Size design, eng::Color4B clear) {
    design_ = design;
    vertices_.clear();
    runs_.clear();
    glViewport(0, 0, width_, height_);
    glClearColor(clear.r / 255.0f, clear.g / 255.0f, clear.b / 255.0f, clear.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (!program_) return;
    glUseProgram(program_);
    float sx = design.width > 0 ? 2.0f / design.width : 0.0f;
    float sy = design.height > 0 ? 2.0f / design.height : 0.0f;
    glUniform2f(locScale_, sx, sy);
    glUniform1i(locSampler_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    const auto stride = GLsizei(sizeof(GpuVertex));
    glEnableVertexAttribArray(GLuint(aPos_));
    glEnableVertexAttribArray(GLuint(aUv_));
    glEnableVertexAttribArray(GLuint(aColor_));
    glVertexAttribPointer(GLuint(aPos_), 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glVertexAttribPointer(GLuint(aUv_), 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8));
    glVertexAttribPointer(GLuint(aColor_), 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(16));
}

namespace {

// Premultiplied copy: linear filtering then never bleeds the colour of transparent texels.
std::vector<uint8_t> premultiplied(const eng::PixelData& src) {
    std::vector<uint8_t> px(src.size());
    for (size_t i = 0; i + 3 < src.size(); i += 4) {
        unsigned a = src[i + 3];
        px[i] = uint8_t((src[i] * a + 127) / 255);
        px[i + 1] = uint8_t((src[i + 1] * a + 127) / 255);
        px[i + 2] = uint8_t((src[i + 2] * a + 127) / 255);
        px[i + 3] = uint8_t(a);
    }
    return px;
}

bool allOpaque(const std::vector<uint8_t>& px) {
    for (size_t i = 3; i < px.size(); i += 4)
        if (px[i] != 255) return false;
    return true;
}

}  // namespace

void GLRenderer::setOpaque(unsigned t, bool opaque) {
    if (t >= opaque_.size()) opaque_.resize(t + 1, false);
    opaque_[t] = opaque;
}

bool GLRenderer::pending(unsigned t) const {
    for (const Run& r : runs_)
        if (r.texture == t) return true;
    return false;
}

unsigned GLRenderer::textureFor(eng::Texture* tex) {
    if (!tex) return white_;
    tex->markDrawn();
    if (tex->backendHandle && tex->backendOwner == this) {
        const auto t = unsigned(reinterpret_cast<uintptr_t>(tex->backendHandle));
        if (tex->backendVersion != tex->version()) {  // an atlas page took a new label
            if (pending(t)) flush();                  // what was drawn before sees the pixels of before
            const std::vector<uint8_t> px = premultiplied(tex->pixels());
            if (px.size() == size_t(tex->width()) * size_t(tex->height()) * 4) {
                glBindTexture(GL_TEXTURE_2D, t);
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, tex->width(), tex->height(), GL_RGBA,
                                GL_UNSIGNED_BYTE, px.data());
                setOpaque(t, allOpaque(px));
            }
            tex->backendVersion = tex->version();
        }
        return t;
    }
    if (tex->width() <= 0 || tex->height() <= 0) return 0;
    // (A picture with the currency's money layer over it is the engine's decode.)
    if (tex->isFileBacked() && !tex->hasPixels() && !tex->hasMoneyLayer()) {
        GLuint t = newTexture();
        const int got = t ? tavrin_gl_picture(tex->path().c_str(), t, tex->width(), tex->height()) : 0;
        if (got) {
            // An opaque picture's alpha channel is full: blending it gives the same pixels.
            adopt(tex, t, got == 2);
            eng::TextureCache::instance().trim(tex);  // as a decode does
            return t;
        }
        if (t) glDeleteTextures(1, &t);
    }
    const std::vector<uint8_t> px = premultiplied(tex->pixels());
    if (px.size() != size_t(tex->width()) * size_t(tex->height()) * 4) return 0;
    GLuint t = makeTexture(tex->width(), tex->height(), px.data());
    if (!t) return 0;
    adopt(tex, t, allOpaque(px));
    tex->releasePixelsAfterUpload();  // the GL texture is the copy now
    return t;
}

void GLRenderer::adopt(eng::Texture* tex, unsigned t, bool opaque) {
    setOpaque(t, opaque);
    tex->backendHandle = reinterpret_cast<void*>(uintptr_t(t));
    tex->backendOwner = this;
    tex->releaseBackend = &GLRenderer::releaseTexture;
    tex->backendVersion = tex->version();
    ++liveTextures_;
}

void GLRenderer::releaseTexture(void* owner, void* handle) {
    auto* self = static_cast<GLRenderer*>(owner);
    if (!self || self != gLive) return;  // the context is gone with its textures
    GLuint t = GLuint(reinterpret_cast<uintptr_t>(handle));
    if (self->pending(t)) self->flush();
    self->setOpaque(t, false);
    glDeleteTextures(1, &t);
    --self->liveTextures_;
}

void GLRenderer::drawTriangles(eng::Texture* tex, const eng::Vertex* v, int count, eng::BlendMode mode) {
    if (!program_ || !v || count < 3) return;
    count -= count % 3;
    // A region draws its rectangle of the page: texture coordinates move into it.
    eng::Texture::UvMap uv;
    eng::Texture* page = tex ? tex->page() : nullptr;
    if (tex && !tex->uvInPage(uv)) return;
    if (page) tex->markDrawn();
    unsigned t = textureFor(page ? page : tex);
    if (!t) return;
    // Opaque texels at full alpha blend to themselves: drawn without blending, the same pixels.
    bool blend = mode != eng::BlendMode::Alpha || !opaqueTexture(t);
    const size_t first = vertices_.size();
    for (int i = 0; i < count; ++i) {
        const eng::Vertex& s = v[i];
        blend = blend || s.color.a != 255;
        vertices_.push_back({s.pos.x, s.pos.y, uv.u0 + s.u * uv.us, uv.v0 + s.v * uv.vs, s.color.r, s.color.g,
                             s.color.b, s.color.a});
    }
    if (!runs_.empty()) {
        Run& last = runs_.back();
        if (last.texture == t && last.mode == mode && last.blend == blend) {
            last.count += count;
            return;
        }
    }
    runs_.push_back({t, mode, blend, int(first), count});
}

// The vertices so far in one upload, then one draw per run; texture, blend function and
// blending set only where they change.
void GLRenderer::flush() {
    if (runs_.empty() || !program_) {
        vertices_.clear();
        runs_.clear();
        return;
    }
    const size_t bytes = vertices_.size() * sizeof(GpuVertex);
    if (bytes > bufferBytes_) {
        bufferBytes_ = std::max(bytes, bufferBytes_ * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bufferBytes_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), vertices_.data());
    unsigned boundTexture = 0;
    int blendState = -1, modeState = -1;  // unknown at first
    for (const Run& r : runs_) {
        if (r.texture != boundTexture) {
            glBindTexture(GL_TEXTURE_2D, r.texture);
            boundTexture = r.texture;
        }
        if (int(r.blend) != blendState) {
            if (r.blend)
                glEnable(GL_BLEND);
            else
                glDisable(GL_BLEND);
            blendState = int(r.blend);
        }
        if (r.blend && int(r.mode) != modeState) {
            if (r.mode == eng::BlendMode::Additive)
                glBlendFunc(GL_ONE, GL_ONE);
            else
                glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            modeState = int(r.mode);
        }
        glDrawArrays(GL_TRIANGLES, r.first, r.count);
    }
    vertices_.clear();
    runs_.clear();
}

void GLRenderer::endFrame() { flush(); }

}  // namespace web
