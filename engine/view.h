// SPDX-License-Identifier: MIT
// The render view: window size in pixels and the exact-fit design resolution, upright or turned.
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
    /// Turned: the frame shows the design area a quarter turn anticlockwise (its top at the
    /// frame's left, its right side at the frame's top), stretched over the frame as ever.
    void setTurned(bool turned) { turned_ = turned; }
    bool isTurned() const { return turned_; }
    /// Frame pixels per design unit along the frame's x and y.
    float getScaleX() const {
        const float across = turned_ ? design_.height : design_.width;
        return across > 0 ? frame_.width / across : 1;
    }
    float getScaleY() const {
        const float down = turned_ ? design_.width : design_.height;
        return down > 0 ? frame_.height / down : 1;
    }

    /// View pixel (origin top left) to design point (origin bottom left).
    Vec2 viewToDesign(Vec2 px) const {
        if (turned_) return {design_.width - px.y / getScaleY(), design_.height - px.x / getScaleX()};
        return {px.x / getScaleX(), design_.height - px.y / getScaleY()};
    }
    Vec2 designToView(Vec2 d) const {
        if (turned_) return {(design_.height - d.y) * getScaleX(), (design_.width - d.x) * getScaleY()};
        return {d.x * getScaleX(), (design_.height - d.y) * getScaleY()};
    }

    static void setGLContextAttrs(const GLContextAttrs& a) { attrs_ = a; }
    static GLContextAttrs getGLContextAttrs() { return attrs_; }

private:
    std::string name_;
    Size frame_;
    Size design_{768, 1024};
    bool turned_ = false;
    static inline GLContextAttrs attrs_{};
};

}  // namespace eng
