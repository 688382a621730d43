// SPDX-License-Identifier: MIT
// Text labels rasterised from TrueType fonts (the same pixels on every platform).
#pragma once
#include <string>

#include "node.h"

namespace eng {

class Texture;

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

class Label : public Node {
public:
    /// A system font by name ("Arial", ...); names not shipped fall back to a bundled font.
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float size);
    /// A font file by asset name ("DUSTY Muffin.ttf"), through the same alias table.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float size);
    ~Label() override;

    void setString(const std::string& utf8);
    const std::string& getString() const { return text_; }
    /// Colour of the glyphs (white glyph pixels are tinted by the node colour).
    void setTextColor(Color4B c);
    void setColor(Color3B c) override;
    void setAlignment(TextHAlignment h, TextVAlignment v = TextVAlignment::Top);
    float getFontSize() const { return size_; }
    /// The widest the label may be, in its own units (0: no limit): a longer text is drawn
    /// smaller, keeping its proportions, so it stays inside its art.
    void setMaxWidth(float width);
    float getMaxWidth() const { return maxWidth_; }
    /// The tallest the label may be (0: no limit), kept as the width is: lines of a script
    /// drawn taller (Arabic, Devanagari) shrink to stay clear of what stands under them.
    void setMaxHeight(float height);
    /// How much the text was shrunk to keep within the maximum width (1: not at all).
    float getFitScale() const { return fitScale_; }
    /// Whether text the label font cannot draw alone goes to the platform's shaper (on by
    /// default); off for a label whose owner draws such text itself (the text box).
    void setUsesShaper(bool on);
    void draw(Renderer& r, const Affine& world, uint8_t opacity) override;

private:
    Label() = default;
    void rebuild();
    std::string text_, font_;
    float size_ = 12;
    TextHAlignment h_ = TextHAlignment::Left;
    TextVAlignment v_ = TextVAlignment::Top;
    Texture* texture_ = nullptr;  // made when first drawn
    bool stale_ = false;          // texture_ is still to be made
    uint8_t textAlpha_ = 255;     // alpha of setTextColor
    float maxWidth_ = 0, maxHeight_ = 0;
    float fitScale_ = 1;
    bool usesShaper_ = true;
    void fitToMaxWidth();
};

/// Font lookup and rasterisation shared by labels and the text box.
namespace fonts {
/// Path of the TTF used for a font name or file name (alias table, then the default font).
std::string resolve(const std::string& nameOrFile);
/// Renders one line (or several, split at '\n') of UTF-8 text, white glyphs on transparent,
/// at `size` pixels per em. Returns null only if no font can be loaded.
Texture* renderText(const std::string& utf8, const std::string& font, float size, TextHAlignment align);
/// The size renderText's texture has; `found` is false (and the size empty) without a font.
Size measureText(const std::string& utf8, const std::string& font, float size, bool& found);
/// The same pixels as renderText, as a region of the shared page of this font and size (or a
/// texture of its own when too large). Identical texts share one region. Null without a font.
Texture* atlasText(const std::string& utf8, const std::string& font, float size, TextHAlignment align);
/// Drops the atlas pages no label shows any more (a screen was left).
void releaseUnusedText();
/// Whether the font has a glyph for every code point of `utf8` (control characters aside).
bool covers(const std::string& utf8, const std::string& font);
/// Number of Unicode code points in a UTF-8 string.
size_t utf8Length(const std::string& s);
}  // namespace fonts

}  // namespace eng
