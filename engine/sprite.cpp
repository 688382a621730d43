// SPDX-License-Identifier: MIT
#include "sprite.h"

#include "renderer.h"
#include "texture.h"

namespace eng {

// Builds reference-counted sprites and paints their texture over the content rectangle. Both
// factories return an autoreleased sprite, or null on failure. Picture changes all end in the
// Texture* overload of setTexture, which swaps the held reference and sets the content size that
// draw later reads.
Sprite* Sprite::create(const std::string& file) {
    Sprite* s = new (std::nothrow) Sprite();
    if (!s) return nullptr;
    if (!s->init() || !s->initWithFile(file)) {
        s->release();
        return nullptr;
    }
    s->autorelease();
    return s;
}

Sprite* Sprite::createWithTexture(Texture* tex) {
    Sprite* s = new (std::nothrow) Sprite();
    if (!s) return nullptr;
    if (!s->init()) {
        s->release();
        return nullptr;
    }
    s->setTexture(tex);
    s->autorelease();
    return s;
}

Sprite::~Sprite() {
    if (texture_) texture_->release();
}

bool Sprite::initWithFile(const std::string& file) {
    Texture* tex = TextureCache::instance().get(file);
    if (!tex) return false;
    setTexture(tex);
    file_ = file;
    return true;
}

void Sprite::setTexture(const std::string& file) {
    Texture* tex = TextureCache::instance().get(file);
    // A failed lookup leaves the old picture, name and size in place.
    if (!tex) return;
    setTexture(tex);
    file_ = file;
}

void Sprite::setTexture(Texture* tex) {
    // Retain comes before release so that setting the same texture again cannot free it.
    if (tex) tex->retain();
    if (texture_) texture_->release();
    texture_ = tex;
    // Callers that load by name must assign file_ after this call.
    file_.clear();
    setContentSize(tex ? tex->size() : Size{});
}

void Sprite::draw(Renderer& r, const Affine& world, uint8_t opacity) {
    const Size cs = getContentSize();
    // The negated comparisons also reject a NaN size.
    if (opacity == 0 || !(cs.width > 0) || !(cs.height > 0)) return;
    const Color3B c = getColor();
    const Color4B tint{c.r, c.g, c.b, opacity};
    r.drawRect(texture_, world, cs, tint, flipX_);
}

}  // namespace eng
