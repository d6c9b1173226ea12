// Label: a line or box of text. Two kinds:
//  - TrueType/OpenType (createWithTTF): SDL_ttf renders the whole text, outline and shadow
//    into one picture, rebuilt only when the text or its style changes and drawn as one
//    quad from its place on a shared page of the label atlas (so labels batch together). UTF-8; Arabic (and Hebrew) runs are shaped right to left; CJK needs a font
//    with those glyphs.
//  - Bitmap font (createWithBMFont): one quad per glyph from the font's page texture.
// Content size is the box (setDimensions) where one is set, else the size of the text;
// text wraps at the box width (words stay whole) and whatever leaves the box is clipped.
// A missing font logs once and the label draws nothing. The default anchor is the centre.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/nodes/LabelAtlas.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/Node.h"

namespace eng {

class BMFontConfiguration;
class Texture2D;

enum class TextHAlignment : uint8_t { LEFT, CENTER, RIGHT };
enum class TextVAlignment : uint8_t { TOP, CENTER, BOTTOM };

class Label : public Node {
public:
    static Label* create();
    // fontSize in points; dimensions (0, 0) = fit the text, width only = wrap there.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size(), TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    // maxLineWidth in points; 0 = no wrapping.
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::LEFT, float maxLineWidth = 0.0f);

    Label();
    ~Label() override;
    bool init() override;
    // Both succeed with a missing font (the label stays empty), so callers need no check.
    bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                     TextHAlignment hAlignment, TextVAlignment vAlignment);
    bool initWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment hAlignment,
                        float maxLineWidth);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    // Lines after wrapping.
    int getStringNumLines() const { return static_cast<int>(lines_.size()); }

    void setFontFile(const std::string& fontFile);  // TTF
    const std::string& getFontFile() const { return fontFile_; }
    void setFontSize(float size);  // TTF, points
    float getFontSize() const { return fontSize_; }
    bool isBMFont() const { return bmFont_ != nullptr; }
    // False while the font is missing.
    bool hasFont() const;

    // Colour of the glyphs; the node colour and opacity tint the result on top.
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor_; }
    // TTF only: an outline of outlineSize points around every glyph.
    void enableOutline(const Color4B& color, int outlineSize = 1);
    int getOutlineSize() const { return outlineSize_; }
    const Color4B& getOutlineColor() const { return outlineColor_; }
    // TTF only: a copy of the glyphs under the text, offset in points (y up), blurred by
    // blurRadius pixels.
    void enableShadow(const Color4B& color = Color4B(0, 0, 0, 128), const Size& offset = Size(2.0f, -2.0f),
                      int blurRadius = 0);
    bool isShadowEnabled() const { return shadowEnabled_; }
    // Removes outline and shadow.
    void disableEffect();

    void setDimensions(float width, float height);
    Size getDimensions() const { return dimensions_; }
    void setWidth(float width) { setDimensions(width, dimensions_.height); }
    void setHeight(float height) { setDimensions(dimensions_.width, height); }
    // Bitmap fonts: wrap width without a box height.
    void setMaxLineWidth(float width) { setDimensions(width, dimensions_.height); }

    void setAlignment(TextHAlignment hAlignment);
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    void setHorizontalAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, vAlignment_); }
    void setVerticalAlignment(TextVAlignment vAlignment) { setAlignment(hAlignment_, vAlignment); }
    TextHAlignment getHorizontalAlignment() const { return hAlignment_; }
    TextVAlignment getVerticalAlignment() const { return vAlignment_; }

    // Extra distance between lines, points (negative pulls them together).
    void setLineSpacing(float spacing);
    float getLineSpacing() const { return lineSpacing_; }
    // Distance from one line to the next, points; 0 = the font's own.
    void setLineHeight(float height);
    float getLineHeight() const;

    // TTF: the rendered text (built now if a change is pending), as a texture of its own
    // (a copy of its place on the atlas page); null when there is nothing to draw.
    // Bitmap fonts: the first page.
    Texture2D* getTexture();
    // TTF: the atlas page the label draws from; null when it has a texture of its own.
    Texture2D* getAtlasPage() const { return place_.page.get(); }
    // How many times the TTF texture was rendered (to check the caching).
    unsigned int getRenderCount() const { return renderCount_; }
    // Bitmap fonts: glyph quads as laid out, node space, 4 per glyph.
    size_t getGlyphQuadCount() const { return glyphQuads_.size() / 4; }

    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

private:
    struct Line {
        std::string text;
        float width = 0.0f;  // TTF: pixels; bitmap: points
    };

    void updateLayout();
    void layoutTTF();
    void layoutBMFont();
    void renderTTF();
    void releaseTexture();
    float contentScale() const;
    Color4B vertexColor(const Color4B& tint) const;

    std::string text_;
    std::string fontFile_;
    float fontSize_ = 12.0f;
    BMFontConfiguration* bmFont_ = nullptr;  // retained
    std::string bmFontFile_;
    Color4B textColor_{255, 255, 255, 255};
    int outlineSize_ = 0;
    Color4B outlineColor_{0, 0, 0, 255};
    bool shadowEnabled_ = false;
    Color4B shadowColor_{0, 0, 0, 128};
    Size shadowOffset_;
    int shadowBlur_ = 0;
    Size dimensions_;
    TextHAlignment hAlignment_ = TextHAlignment::LEFT;
    TextVAlignment vAlignment_ = TextVAlignment::TOP;
    float lineSpacing_ = 0.0f;
    float lineHeight_ = 0.0f;

    // TTF layout, pixels.
    std::vector<Line> lines_;
    bool fontFound_ = false;
    int pixelSize_ = 0;
    int lineSkip_ = 0;
    int canvasWidth_ = 0;
    int canvasHeight_ = 0;
    float layoutScale_ = 1.0f;
    bool textureDirty_ = false;
    Texture2D* texture_ = nullptr;  // owned: too big for the atlas, or getTexture()'s copy
    LabelAtlas::Place place_;
    unsigned int renderCount_ = 0;

    // Bitmap layout: node-space quads (colours filled at draw) and their pages.
    std::vector<Vertex> glyphQuads_;
    std::vector<int> glyphPages_;
    std::vector<Vertex> scratch_;
    std::vector<uint16_t> scratchIndices_;
};

}  // namespace eng
