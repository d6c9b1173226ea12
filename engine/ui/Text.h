// Text: a widget showing a TTF label; its content size follows the text. Touch is off by
// default (turn it on for a tappable text).
#pragma once

#include <string>

#include "engine/ui/Widget.h"

namespace eng {

class Label;

namespace ui {

class Text : public Widget {
public:
    static Text* create();
    // fontFile: a TrueType/OpenType file; fontSize in points. A missing font logs once and
    // the text stays empty on screen.
    static Text* create(const std::string& text, const std::string& fontFile, float fontSize);
    bool init() override;

    void setString(const std::string& text);
    const std::string& getString() const;
    void setFontSize(float size);
    float getFontSize() const;
    void setFontName(const std::string& fontFile);
    const std::string& getFontName() const;
    void setTextColor(const Color4B& color);
    void enableOutline(const Color4B& color, int outlineSize = 1);
    void enableShadow(const Color4B& color, const Size& offset, int blurRadius = 0);
    Label* getVirtualRenderer() const { return label_; }

    void visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) override;

private:
    void updateSize();

    Label* label_ = nullptr;  // child
};

}  // namespace ui
}  // namespace eng
