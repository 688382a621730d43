// SPDX-License-Identifier: MIT
#include "textbox.h"

#include <algorithm>

#include "director.h"
#include "label.h"
#include "sprite.h"
#include "utf8.h"

namespace eng {

namespace textinput {
namespace {
void (*gHandler)(bool) = nullptr;
}
void setHandler(void (*fn)(bool active)) { gHandler = fn; }
void setActive(bool active) {
    if (gHandler) gHandler(active);
}
}  // namespace textinput

namespace {

constexpr float kPadding = 8;

/// Code points that never go into a single-line box: C0/C1 controls, DEL, line and
/// paragraph separators.
bool isStripped(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029;
}

bool shownOnScreen(const Node* n) {
    for (; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

}  // namespace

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
        const Rect box(0, 0, cs.width, cs.height);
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
    std::string clean;
    size_t count = 0;
    char32_t cp;
    for (size_t i = 0; i < text.size();) {
        i += utf8::decode(text, i, cp);
        if (isStripped(cp)) continue;
        if (maxLength_ > 0 && count >= size_t(maxLength_)) break;
        utf8::append(clean, cp);
        ++count;
    }
    text_ = clean;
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
    size_t count = fonts::utf8Length(text_);
    const std::string before = text_;
    char32_t cp;
    for (size_t i = 0; i < text.size();) {
        i += utf8::decode(text, i, cp);
        if (isStripped(cp)) continue;
        if (maxLength_ > 0 && count >= size_t(maxLength_)) break;
        utf8::append(text_, cp);
        ++count;
    }
    if (text_ == before) return;
    refresh();
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

void TextBox::deleteBackward() {
    if (!editing_ || text_.empty()) return;
    // Drop continuation bytes, then the lead byte: one code point.
    size_t end = text_.size();
    while (end > 0 && (uint8_t(text_[end - 1]) & 0xC0) == 0x80) --end;
    text_.erase(end > 0 ? end - 1 : 0);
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
        label_ = Label::createWithSystemFont(shown, font_, fontSize_);
        if (!label_) return;
        label_->setAnchorPoint({0, 0.5f});
        addChild(label_);
    } else {
        label_->setString(shown);
    }
    label_->setColor(empty ? placeholderColor_ : fontColor_);
    const Size cs = getContentSize();
    label_->setPosition(kPadding, cs.height * 0.5f);
    // Text wider than the box is shrunk to fit inside it.
    const float room = cs.width - 2 * kPadding, width = label_->getContentSize().width;
    label_->setScale(width > room && room > 0 ? room / width : 1.0f);
}

}  // namespace eng
