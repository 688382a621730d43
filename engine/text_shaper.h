// SPDX-License-Identifier: MIT
// Text in any script (joined and right-to-left scripts, marks, emoji) for the text box, drawn by
// a service the platform installs. Labels keep to their own glyph renderer.
#pragma once
#include <memory>
#include <string>

#include "math.h"

namespace eng {

class Texture;

namespace text {

class Shaper {
public:
    virtual ~Shaper() = default;
    /// Shapes and draws one line of UTF-8 text at `size` pixels per em, with the font file
    /// `fontPath` first and fallback fonts for what it lacks. Plain glyphs are drawn in `color`,
    /// colour glyphs (emoji) in their own colours; straight RGBA, rows top to bottom, as wide as
    /// the text and one line high. `rightToLeft`: the line is a right-to-left paragraph (its
    /// runs ordered from the right, neutral marks at its ends taking that direction), else a
    /// left-to-right one. Returns null when nothing can be drawn.
    virtual Texture* render(const std::string& utf8, const std::string& fontPath, float size, Color3B color,
                            bool rightToLeft) = 0;
};

/// Installs the platform's shaper, replacing the one before. Null: none, text boxes draw with
/// the labels' renderer.
void setShaper(std::unique_ptr<Shaper> shaper);
/// The installed shaper, or null.
Shaper* shaper();

/// The game's texts read right to left (an Arabic game): labels lay their lines out as
/// right-to-left paragraphs, aligned to the right where they would be to the left.
void setRightToLeft(bool on);
bool rightToLeft();
/// Whether the first letter of `utf8` with a direction of its own (Unicode's strong
/// letters) reads right to left; `otherwise` when it has none.
bool firstStrongIsRightToLeft(const std::string& utf8, bool otherwise = false);

/// Whether `utf8` needs a shaper with the font `font` (name or file, as labels take it): the font
/// lacks a code point, or a code point combines with its neighbours (marks, joiners, emoji
/// sequences, conjoining jamo) or runs right to left.
bool needsShaping(const std::string& utf8, const std::string& font);

}  // namespace text
}  // namespace eng
