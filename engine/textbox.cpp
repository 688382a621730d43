// SPDX-License-Identifier: MIT
#include "textbox.h"

#include <algorithm>

#include "director.h"
#include "engine.h"
#include "grapheme.h"
#include "label.h"
#include "renderer.h"
#include "sprite.h"
#include "text_shaper.h"
#include "texture.h"
#include "utf8.h"

namespace eng {

namespace textinput {
void setHandler(void (*fn)(bool active)) { Engine::current().textInputHandler() = fn; }
void setActive(bool active) {
    if (auto* handler = Engine::current().textInputHandler()) handler(active);
}
}  // namespace textinput

/// A picture of shaped text, drawn over its content rectangle untinted.
class ShapedText : public Node {
public:
    static ShapedText* create() {
        auto* n = new (std::nothrow) ShapedText();
        if (!n) return nullptr;
        n->autorelease();
        return n;
    }
    ~ShapedText() override {
        if (texture_) texture_->release();
    }
    void setTexture(Texture* t) {
        if (t) t->retain();
        if (texture_) texture_->release();
        texture_ = t;
        setContentSize(t ? t->size() : Size{});
    }
    void draw(Renderer& r, const Affine& world, uint8_t opacity) override {
        const Size cs = getContentSize();
        if (!texture_ || opacity == 0 || !(cs.width > 0) || !(cs.height > 0)) return;
        const Color4B tint{255, 255, 255, opacity};
        r.drawRect(texture_, world, cs, tint);
    }

private:
    ShapedText() = default;
    Texture* texture_ = nullptr;
};

namespace {

constexpr float kPadding = 8;

/// Code points that never go into a single-line box: C0/C1 controls, DEL, line and
/// paragraph separators.
bool isStripped(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029;
}

/// `text` without the code points a single-line box never takes.
std::string cleaned(const std::string& text) {
    std::string out;
    char32_t cp;
    for (size_t i = 0; i < text.size();) {
        i += utf8::decode(text, i, cp);
        if (!isStripped(cp)) utf8::append(out, cp);
    }
    return out;
}

/// `text` with no character carrying more than TextBox::kMaxMarks code points after its first.
std::string boundedMarks(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const size_t end = grapheme::nextBoundary(text, i);
        size_t cut = i;
        char32_t cp;
        for (int n = 0; n <= TextBox::kMaxMarks && cut < end; ++n) cut += utf8::decode(text, cut, cp);
        out.append(text, i, cut - i);
        i = end;
    }
    return out;
}

/// The first `max` user-perceived characters of `text` (all of it when max <= 0), within
/// `maxBytes` bytes (no limit when <= 0).
std::string clipped(const std::string& text, int max, int maxBytes = 0) {
    const size_t bytes = maxBytes > 0 ? size_t(maxBytes) : text.size();
    size_t end = 0;
    for (int n = 0; (max <= 0 || n < max) && end < text.size(); ++n) {
        const size_t next = grapheme::nextBoundary(text, end);
        if (next > bytes) break;
        end = next;
    }
    return text.substr(0, end);
}

bool shownOnScreen(const Node* n) {
    for (; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

}  // namespace

std::string boundedText(const std::string& text, int maxChars, int maxBytes) {
    return clipped(boundedMarks(cleaned(text)), maxChars, maxBytes);
}

TextBox* TextBox::create(Size size, const std::string& background) {
    TextBox* box = new (std::nothrow) TextBox();
    if (!box) return nullptr;
    if (!box->init() || !box->initBox(size, background)) {
        box->release();
        return nullptr;
    }
    box->autorelease();
    return box;
}

TextBox::~TextBox() {
    EventDispatcher& d = Director::instance().getEventDispatcher();
    if (d.getTextInputTarget() == this) d.setTextInputTarget(nullptr);
}

bool TextBox::initBox(Size size, const std::string& background) {
    setContentSize(size);
    background_ = Sprite::create(background);
    if (!background_) return false;
    background_->setAnchorPoint({0, 0});
    background_->setPosition(0, 0);
    const Size pic = background_->getContentSize();
    background_->setScale(pic.width > 0 ? size.width / pic.width : 1,
                          pic.height > 0 ? size.height / pic.height : 1);
    addChild(background_);

    auto* listener = EventListenerTouchAllAtOnce::create();
    listener->onTouchesEnded = [this](const TouchBatch& touches, Event*) {
        if (!shownOnScreen(this)) return;
        const Size cs = getContentSize();
        const Rect box(-touchMarginX_, -touchMarginY_, cs.width + 2 * touchMarginX_,
                       cs.height + 2 * touchMarginY_);
        bool inside = std::any_of(touches.begin(), touches.end(), [&](Touch* t) {
            return box.containsPoint(convertToNodeSpace(t->getLocation()));
        });
        if (inside)
            beginEditing();
        else
            endEditing();
    };
    Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, this);
    listener_ = listener;
    refresh();
    return true;
}

void TextBox::setFont(const std::string& font, float size) {
    font_ = font;
    fontSize_ = size;
    if (label_) {
        removeChild(label_);
        label_ = nullptr;
    }
    refresh();
}

void TextBox::setPlaceHolder(const std::string& text) {
    placeholder_ = text;
    refresh();
}

void TextBox::setPlaceholderFontColor(Color3B c) {
    placeholderColor_ = c;
    refresh();
}

void TextBox::setFontColor(Color3B c) {
    fontColor_ = c;
    refresh();
}

void TextBox::setText(const std::string& text) {
    text_ = boundedText(text, maxLength_, maxBytes_);
    refresh();
}

void TextBox::beginEditing() {
    if (editing_) return;
    editing_ = true;
    Director::instance().getEventDispatcher().setTextInputTarget(this);
    textinput::setActive(true);
    if (delegate_) delegate_->editBoxEditingDidBegin(this);
}

void TextBox::endEditing() {
    if (!editing_) return;
    editing_ = false;
    EventDispatcher& d = Director::instance().getEventDispatcher();
    // Another box may have taken the input over already: leave it to that one.
    if (d.getTextInputTarget() == this) {
        d.setTextInputTarget(nullptr);
        textinput::setActive(false);
    }
    if (delegate_) delegate_->editBoxEditingDidEnd(this);
}

void TextBox::insertText(const std::string& text) {
    if (!editing_) return;
    // A mark or joiner typed after the last character joins it, so the limit is checked on the
    // whole text; what does not fit is dropped whole.
    std::string next = boundedText(text_ + text, maxLength_, maxBytes_);
    if (next.size() <= text_.size()) return;
    text_ = std::move(next);
    refresh();
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

void TextBox::deleteBackward() {
    if (!editing_ || text_.empty()) return;
    text_.erase(grapheme::lastClusterStart(text_));  // one whole character
    refresh();
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

void TextBox::pressReturn() {
    if (!editing_) return;
    retain();  // a delegate may remove the box
    endEditing();
    if (delegate_) delegate_->editBoxReturn(this);
    release();
}

void TextBox::onEnter() { Node::onEnter(); }

void TextBox::onExit() {
    EventDispatcher& d = Director::instance().getEventDispatcher();
    if (d.getTextInputTarget() == this) {
        d.setTextInputTarget(nullptr);
        textinput::setActive(false);
    }
    editing_ = false;
    Node::onExit();
}

void TextBox::cleanup() {
    EventDispatcher& d = Director::instance().getEventDispatcher();
    if (d.getTextInputTarget() == this) {
        d.setTextInputTarget(nullptr);
        textinput::setActive(false);
    }
    editing_ = false;
    listener_ = nullptr;
    Node::cleanup();
}

void TextBox::refresh() {
    const bool empty = text_.empty();
    const std::string& shown = empty ? placeholder_ : text_;
    if (!label_) {
        label_ = Label::createWithSystemFont("", font_, fontSize_);
        if (!label_) return;
        label_->setUsesShaper(false);  // the box draws such text itself, below
        label_->setString(shown);
        label_->setAnchorPoint({0, 0.5f});
        addChild(label_);
    } else {
        label_->setString(shown);
    }
    const Color3B color = empty ? placeholderColor_ : fontColor_;
    // Scripts and sequences the labels' renderer cannot draw go to the platform's shaper; the
    // label keeps the text (and its place) but draws no glyphs then.
    // A name reads in its own direction (its first letter's), the hint in the game's. In a game
    // that reads right to left, text that does too stands at the box's right and grows from there.
    const bool rtl = text::firstStrongIsRightToLeft(shown, text::rightToLeft());
    const bool right = rtl && text::rightToLeft();
    Texture* picture = nullptr;
    if (text::Shaper* shaper = text::shaper(); shaper && text::needsShaping(shown, font_))
        picture = shaper->render(shown, fonts::resolve(font_), fontSize_, color, rtl);
    label_->setTextColor({color.r, color.g, color.b, uint8_t(picture ? 0 : 255)});
    if (picture && !shaped_) {
        shaped_ = ShapedText::create();
        if (shaped_) {
            shaped_->setAnchorPoint({0, 0.5f});
            addChild(shaped_);
        }
    }
    if (shaped_) {
        shaped_->setTexture(picture);
        shaped_->setVisible(picture != nullptr);
    }
    const Size cs = getContentSize();
    // Text wider than the box is shrunk to fit inside it.
    const float room = cs.width - 2 * kPadding;
    const auto fit = [&](Node* n) {
        n->setAnchorPoint({right ? 1.0f : 0.0f, 0.5f});
        n->setPosition(right ? cs.width - kPadding : kPadding, cs.height * 0.5f);
        const float width = n->getContentSize().width;
        n->setScale(width > room && room > 0 ? room / width : 1.0f);
    };
    fit(label_);
    if (shaped_) fit(shaped_);
}

}  // namespace eng
