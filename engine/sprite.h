// SPDX-License-Identifier: MIT
// Sprites: a picture drawn over its content rectangle.
#pragma once
#include <string>

#include "node.h"

namespace eng {

class Texture;

class Sprite : public Node {
public:
    /// Sprite of an asset picture; content size = picture size.
    static Sprite* create(const std::string& file);
    static Sprite* createWithTexture(Texture* tex);
    ~Sprite() override;
    /// Changes the picture of a live sprite (content size follows the new picture).
    void setTexture(const std::string& file);
    void setTexture(Texture* tex);
    Texture* getTexture() const { return texture_; }
    const std::string& getFileName() const { return file_; }
    void setFlippedX(bool f) { flipX_ = f; }
    void draw(Renderer& r, const Affine& world, uint8_t opacity) override;

protected:
    Sprite() = default;
    bool initWithFile(const std::string& file);
    Texture* texture_ = nullptr;
    std::string file_;
    bool flipX_ = false;
};

}  // namespace eng
