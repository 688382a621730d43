// SPDX-License-Identifier: MIT
// A single-line text box: tap to edit, type, return; placeholder and a length limit.
#pragma once
#include <string>

#include "event.h"
#include "node.h"

namespace eng {

class Label;
class ShapedText;
class Sprite;
class TextBox;

class TextBoxDelegate {
public:
    virtual ~TextBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(TextBox* box) = 0;
    virtual void editBoxEditingDidEnd(TextBox* box) = 0;
    virtual void editBoxTextChanged(TextBox* box, const std::string& text) = 0;
    virtual void editBoxReturn(TextBox* box) = 0;
};

enum class KeyboardReturnType { Default, Done, Send, Search, Go };
enum class InputMode { Any, SingleLine };

class TextBox : public Node, public TextInputTarget {
public:
    /// A box of `size` with the picture `background` stretched over it.
    static TextBox* create(Size size, const std::string& background);
    ~TextBox() override;

    void setFont(const std::string& font, float size);
    void setPlaceHolder(const std::string& text);
    void setPlaceholderFontColor(Color3B c);
    void setFontColor(Color3B c);
    /// Maximum length in user-perceived characters (grapheme clusters: a letter with its marks,
    /// an emoji sequence); a character is never cut in half. <= 0: no limit.
    void setMaxLength(int chars) { maxLength_ = chars; }
    /// A touch this far beside or above/below the box (content units) still starts editing.
    void setTouchMargin(float x, float y) {
        touchMarginX_ = x;
        touchMarginY_ = y;
    }
    int getMaxLength() const { return maxLength_; }
    /// Maximum length in bytes of UTF-8, kept the same way (whole characters). <= 0: no limit.
    void setMaxBytes(int bytes) { maxBytes_ = bytes; }
    /// Code points a character may carry after its first (marks, joiners): more are dropped,
    /// as Unicode's stream-safe text limits combining marks to 30 in a row.
    static constexpr int kMaxMarks = 30;
    void setReturnType(KeyboardReturnType t) { returnType_ = t; }
    KeyboardReturnType getReturnType() const { return returnType_; }
    void setInputMode(InputMode m) { inputMode_ = m; }
    void setDelegate(TextBoxDelegate* d) { delegate_ = d; }

    void setText(const std::string& utf8);
    const std::string& getText() const { return text_; }
    bool isEditing() const { return editing_; }
    /// Starts / stops editing (as a tap on / away from the box does).
    void beginEditing();
    void endEditing();

    // TextInputTarget: typing while editing.
    void insertText(const std::string& utf8) override;
    void deleteBackward() override;
    void pressReturn() override;

    void onEnter() override;
    void onExit() override;
    void cleanup() override;

private:
    float touchMarginX_ = 0, touchMarginY_ = 0;
    TextBox() = default;
    bool initBox(Size size, const std::string& background);
    void refresh();

    Sprite* background_ = nullptr;
    Label* label_ = nullptr;        // the text, as every label (drawn by it in the game font)
    ShapedText* shaped_ = nullptr;  // the text drawn by the platform's shaper, when it needs one
    std::string text_, placeholder_, font_ = "Arial";
    float fontSize_ = 20;
    Color3B placeholderColor_{170, 170, 170}, fontColor_{255, 255, 255};  // reads on a dark box
    int maxLength_ = 0, maxBytes_ = 0;
    KeyboardReturnType returnType_ = KeyboardReturnType::Default;
    InputMode inputMode_ = InputMode::Any;
    TextBoxDelegate* delegate_ = nullptr;
    bool editing_ = false;
    EventListener* listener_ = nullptr;
};

/// What a single-line box keeps of `text`: no control characters or line separators, no
/// character with more than TextBox::kMaxMarks code points after its first, then the first
/// `maxChars` characters within `maxBytes` bytes (<= 0: no limit), never cutting a character.
std::string boundedText(const std::string& text, int maxChars, int maxBytes);

/// The platform's on-screen keyboard / text input switch (desktop: SDL text input).
namespace textinput {
void setHandler(void (*fn)(bool active));
void setActive(bool active);
}  // namespace textinput

}  // namespace eng
