/*
 * Wraps a Label child in a widget whose content size follows the text. Setters that can alter the
 * measured size forward to the label and then call updateSize, which copies the label's size and
 * recentres it. visit repeats that check before drawing, for sizes that settle later.
 */
#include "engine/ui/Text.h"

#include "engine/nodes/Label.h"

namespace eng {
namespace ui {

Text* Text::create() { return createAutoreleased<Text>(); }

Text* Text::create(const std::string& string, const std::string& fontFile, float fontSize) {
    Text* text = create();
    if (!text) return nullptr;
    // Font and size go in directly, so the text is measured just once, by setString.
    text->label_->setFontFile(fontFile);
    text->label_->setFontSize(fontSize);
    text->setString(string);
    return text;
}

bool Text::init() {
    if (!Widget::init()) return false;
    ignoreSize_ = true;
    label_ = Label::create();
    if (!label_) return false;
    addChild(label_, -1);
    return true;
}

void Text::setString(const std::string& text) {
    label_->setString(text);
    updateSize();
}

const std::string& Text::getString() const { return label_->getString(); }

void Text::setFontSize(float size) {
    label_->setFontSize(size);
    updateSize();
}

float Text::getFontSize() const { return label_->getFontSize(); }

void Text::setFontName(const std::string& fontFile) {
    label_->setFontFile(fontFile);
    updateSize();
}

const std::string& Text::getFontName() const { return label_->getFontFile(); }

// Colour doesn't affect the measured size, so no updateSize follows.
void Text::setTextColor(const Color4B& color) { label_->setTextColor(color); }

void Text::enableOutline(const Color4B& color, int outlineSize) {
    label_->enableOutline(color, outlineSize);
    updateSize();
}

void Text::enableShadow(const Color4B& color, const Size& offset, int blurRadius) {
    label_->enableShadow(color, offset, blurRadius);
}

void Text::updateSize() {
    // With ignoreSize_ off, the size set by the caller stays and the label is only centred in it.
    if (ignoreSize_) setContentSize(label_->getContentSize());
    label_->setPosition(contentSize_.width * 0.5f, contentSize_.height * 0.5f);
}

void Text::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
    // The label may settle its size lazily.
    if (ignoreSize_ && label_->getContentSize() != contentSize_) updateSize();
    // Runs after the size check, so this frame is already drawn with the new size.
    Widget::visit(renderer, parentTransform, parentFlags);
}

}  // namespace ui
}  // namespace eng
