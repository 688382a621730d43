// SPDX-License-Identifier: MIT
// The render view: window size in pixels and the exact-fit design resolution.
#pragma once
#include <string>

#include "math.h"

namespace eng {

enum class ResolutionPolicy { ExactFit };

struct GLContextAttrs {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

class View {
public:
    View(std::string name, Size framePixels) : name_(std::move(name)), frame_(framePixels) {}
    const std::string& getViewName() const { return name_; }

    void setFrameSize(Size pixels) { frame_ = pixels; }
    Size getFrameSize() const { return frame_; }
    /// The design area is stretched over the whole frame with separate x and y factors.
    void setDesignResolutionSize(float w, float h, ResolutionPolicy) { design_ = {w, h}; }
    Size getDesignResolutionSize() const { return design_; }
    Size getVisibleSize() const { return design_; }
    float getScaleX() const { return design_.width > 0 ? frame_.width / design_.width : 1; }
    float getScaleY() const { return design_.height > 0 ? frame_.height / design_.height : 1; }

    /// View pixel (origin top left) to design point (origin bottom left).
    Vec2 viewToDesign(Vec2 px) const { return {px.x / getScaleX(), design_.height - px.y / getScaleY()}; }
    Vec2 designToView(Vec2 d) const { return {d.x * getScaleX(), (design_.height - d.y) * getScaleY()}; }

    static void setGLContextAttrs(const GLContextAttrs& a) { attrs_ = a; }
    static GLContextAttrs getGLContextAttrs() { return attrs_; }

private:
    std::string name_;
    Size frame_;
    Size design_{768, 1024};
    static inline GLContextAttrs attrs_{};
};

}  // namespace eng
