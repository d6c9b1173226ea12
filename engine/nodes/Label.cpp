/*
 * Lays out and draws text of two kinds: TrueType text rasterised into one picture, and bitmap-font
 * text built as one quad per glyph. Changes to the text or its measurements go through
 * updateLayout, which picks the kind, wraps the lines and sets the content size. For TrueType text
 * this step only measures and sets textureDirty_; renderTTF makes the pixels once draw or
 * getTexture needs them, using the pixel size and scale saved by the layout. Both steps work out
 * padding and line advance for themselves, so the two calculations must stay equal. Bitmap quads
 * stay in node space and are transformed and coloured at each draw.
 */
#include "engine/nodes/Label.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/nodes/BMFontConfiguration.h"
#include "engine/nodes/FontCache.h"
#include "engine/nodes/LabelAtlas.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/sprites/Texture2D.h"

namespace eng {

namespace {

// Textures larger than this are refused (a runaway string must not allocate gigabytes).
constexpr int kMaxCanvas = 4096;

// Decodes one UTF-8 sequence at s[i], advancing i; malformed bytes come back as U+FFFD.
uint32_t nextCodepoint(const std::string& s, size_t& i) {
    // Needs i < s.size(). Each path out of here moves i forward by at least one byte, which is
    // what ends the loops of the callers.
    const auto c = static_cast<unsigned char>(s[i]);
    int extra = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
        ++i;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    // i + extra is the last byte the sequence needs. A sequence cut off by the end of the string
    // counts as one bad character and finishes the scan.
    if (i + extra >= s.size()) {
        i = s.size();
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            // Resume at the byte that broke the sequence, not after it, so a good character there
            // is kept: the bytes C3 41 give U+FFFD and then 'A'.
            i += k;
            return 0xFFFD;
        }
        // Each continuation byte adds six bits: C3 A9 starts as 0x03, then (0x03 << 6) | 0x29
        // gives 0xE9.
        cp = (cp << 6) | (b & 0x3F);
    }
    i += extra + 1;
    return cp;
}

bool isArabic(uint32_t cp) {
    // The two upper ranges are presentation forms, letters stored already in their joined shape;
    // they select right-to-left as the plain letters do.
    return (cp >= 0x0600 && cp <= 0x08FF) || (cp >= 0xFB50 && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF);
}
bool isHebrew(uint32_t cp) { return (cp >= 0x0590 && cp <= 0x05FF) || (cp >= 0xFB1D && cp <= 0xFB4F); }

// Scripts written without spaces: any character is a place to break a line.
bool breaksAnywhere(uint32_t cp) {
    // Hangul syllables (from U+AC00) lie outside these ranges, so Korean text wraps at its spaces
    // like Latin text.
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
           (cp >= 0x20000 && cp <= 0x2FFFF);
}

// Words with their trailing spaces, and single characters of scripts without spaces.
std::vector<std::string> breakTokens(const std::string& paragraph) {
    // Joined together, the tokens give back the paragraph byte for byte; dropping spaces at a
    // break is left to wrapText. For example "ab  cd漢字" splits into "ab  ", "cd", "漢" and "字".
    std::vector<std::string> tokens;
    std::string cur;
    bool inSpaces = false;
    for (size_t i = 0; i < paragraph.size();) {
        const size_t start = i;
        const uint32_t cp = nextCodepoint(paragraph, i);
        const std::string ch = paragraph.substr(start, i - start);
        if (cp == ' ' || cp == '\t') {
            cur += ch;
            inSpaces = true;
            continue;
        }
        if (breaksAnywhere(cp)) {
            // Close the pending word first, so tokens stay in text order.
            if (!cur.empty()) tokens.push_back(cur);
            tokens.push_back(ch);
            cur.clear();
            inSpaces = false;
            continue;
        }
        // A word ends only when the first character after its spaces arrives, which is how the
        // trailing spaces stay attached to it.
        if (inSpaces && !cur.empty()) {
            tokens.push_back(cur);
            cur.clear();
        }
        inSpaces = false;
        cur += ch;
    }
    if (!cur.empty()) tokens.push_back(cur);
    return tokens;
}

// Working on bytes is fine for UTF-8: the values of space and tab do not occur inside a multi-byte
// sequence.
std::string trimRight(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}
std::string trimLeft(const std::string& s) {
    size_t k = 0;
    while (k < s.size() && (s[k] == ' ' || s[k] == '\t')) ++k;
    return s.substr(k);
}

// Greedy word wrap: measure(text) gives a width in the same unit as maxWidth (<= 0: none).
template <class Measure>
std::vector<std::string> wrapText(const std::string& text, float maxWidth, Measure measure) {
    // Each '\n' ends a paragraph and each paragraph gives at least one line, so the result is
    // never empty: "a\n" gives "a" and "", and an empty text gives one empty line.
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        const size_t nl = text.find('\n', start);
        std::string paragraph = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        // Text with "\r\n" line ends would otherwise carry the '\r' into measuring and drawing.
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
        if (maxWidth <= 0.0f) {
            out.push_back(paragraph);
        } else {
            std::string line;
            for (const std::string& token : breakTokens(paragraph)) {
                std::string candidate = line + token;
                // Trailing spaces do not count towards the width, so a word that fits exactly is
                // not pushed down by the space after it. The check on an empty line keeps a token
                // wider than maxWidth whole on a line of its own, with no blank line before it.
                if (!line.empty() && measure(trimRight(candidate)) > maxWidth) {
                    out.push_back(trimRight(line));
                    line = trimLeft(token);
                } else {
                    line = candidate;
                }
            }
            out.push_back(trimRight(line));
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}

// Direction and script for a run of text; SDL_ttf keeps them per font.
void prepareFont(TTF_Font* font, const std::string& text) {
    // The scan stops at the first Arabic or Hebrew character, and that one decides for the whole
    // text: one such letter in a Latin sentence makes it all right to left. Pass the full text
    // rather than a single line, so that a line holding only digits gets the same direction as its
    // neighbours.
    bool arabic = false, hebrew = false;
    for (size_t i = 0; i < text.size() && !arabic && !hebrew;) {
        const uint32_t cp = nextCodepoint(text, i);
        arabic = isArabic(cp);
        hebrew = isHebrew(cp);
    }
    const bool rtl = arabic || hebrew;
    // "Zzzz" is the unknown script: the shaper guesses it from the text.
    TTF_SetFontScriptName(font, arabic ? "Arab" : hebrew ? "Hebr" : "Zzzz");
    // A failure matters only for right-to-left text, and it is logged once per run rather than for
    // each label.
    if (TTF_SetFontDirection(font, rtl ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR) != 0 && rtl) {
        static bool warned = false;
        if (!warned) {
            warned = true;
            log("Label: this SDL_ttf cannot shape right-to-left text; it is drawn unshaped");
        }
    }
}

// Alpha of a rendered glyph run, 0..255 per pixel; width/height 0 when empty.
struct Mask {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> alpha;
};

// Draws the text in opaque white, so the alpha channel alone holds the glyph coverage; composite
// puts the colour in later. One mask can thus serve for a shadow and a fill in different colours.
// Empty text or a failed render gives an empty mask, which blurMask and composite skip.
Mask renderMask(TTF_Font* font, const std::string& text) {
    Mask m;
    if (text.empty()) return m;
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surface) return m;
    SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? surface
                            : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb) {
        if (SDL_MUSTLOCK(argb)) SDL_LockSurface(argb);
        m.width = argb->w;
        m.height = argb->h;
        m.alpha.resize(static_cast<size_t>(m.width) * m.height);
        for (int y = 0; y < m.height; ++y) {
            // Rows are pitch bytes apart, which can be more than width * 4, so each row start is
            // worked out from the pitch.
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                                static_cast<size_t>(y) * argb->pitch);
            // In ARGB8888 the alpha is the top byte of the 32-bit value, whatever the byte order
            // of the machine.
            for (int x = 0; x < m.width; ++x) m.alpha[static_cast<size_t>(y) * m.width + x] = row[x] >> 24;
        }
        if (SDL_MUSTLOCK(argb)) SDL_UnlockSurface(argb);
        // The converted copy is a second surface; when no conversion was needed both pointers are
        // the same and must be freed once.
        if (argb != surface) SDL_FreeSurface(argb);
    }
    SDL_FreeSurface(surface);
    return m;
}

// Box blur of radius r, run twice (close enough to a gaussian for a drop shadow).
void blurMask(Mask& m, int r) {
    // The blur runs along rows, then columns, and the pair is repeated. The mask keeps its size,
    // so positions worked out for the sharp mask still hold for the blurred one.
    if (r <= 0 || m.width == 0) return;
    std::vector<uint8_t> tmp(m.alpha.size());
    for (int pass = 0; pass < 2; ++pass) {
        for (int axis = 0; axis < 2; ++axis) {
            const int len = axis == 0 ? m.width : m.height;
            const int other = axis == 0 ? m.height : m.width;
            for (int o = 0; o < other; ++o) {
                auto at = [&](int k) -> uint8_t& {
                    return axis == 0 ? m.alpha[static_cast<size_t>(o) * m.width + k]
                                     : m.alpha[static_cast<size_t>(k) * m.width + o];
                };
                auto out = [&](int k) -> uint8_t& {
                    return axis == 0 ? tmp[static_cast<size_t>(o) * m.width + k]
                                     : tmp[static_cast<size_t>(k) * m.width + o];
                };
                for (int k = 0; k < len; ++k) {
                    int sum = 0;
                    for (int d = -r; d <= r; ++d) {
                        const int j = k + d;
                        if (j >= 0 && j < len) sum += at(j);
                    }
                    // The divisor is the full window even at the borders, so whatever lies outside
                    // counts as transparent and edges fade. With r = 1 a row 0 255 0 becomes 85 85
                    // 85, and 56 85 56 after the second horizontal pass.
                    out(k) = static_cast<uint8_t>(sum / (2 * r + 1));
                }
            }
            // Swap after each axis, so the next one reads the result of this one.
            m.alpha.swap(tmp);
        }
    }
}

// Premultiplied "over" of a mask in one colour onto an RGBA8 premultiplied canvas.
void composite(std::vector<uint8_t>& canvas, int cw, int ch, const Mask& m, int x0, int y0, const Color4B& c) {
    // x / 255 rounded, for x up to 255 × 255.
    auto div255 = [](uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; };
    for (int y = 0; y < m.height; ++y) {
        const int cy = y0 + y;
        // Lines can start above the canvas or run below it when the text is taller than its box;
        // those rows are dropped here.
        if (cy < 0 || cy >= ch) continue;
        // Clips the columns to the canvas. With x0 = -5, a mask 20 wide and a canvas 10 wide, x
        // runs from 5 to 14 and lands on columns 0 to 9.
        const int xs = std::max(0, -x0), xe = std::min(m.width, cw - x0);
        const uint8_t* cov = &m.alpha[static_cast<size_t>(y) * m.width];
        uint8_t* row = &canvas[static_cast<size_t>(cy) * cw * 4];
        for (int x = xs; x < xe; ++x) {
            if (cov[x] == 0) continue;
            // Coverage scales the alpha of the colour, and the channels below are multiplied by
            // the result to stay premultiplied. No sum passes 255: the new part is at most a, the
            // kept part at most 255 - a. Red 255 at a = 128 over white gives 128 + 127 = 255.
            const uint32_t a = div255(static_cast<uint32_t>(c.a) * cov[x]);
            const uint32_t keep = 255 - a;
            uint8_t* p = row + static_cast<size_t>(x0 + x) * 4;
            p[0] = static_cast<uint8_t>(div255(c.r * a) + div255(p[0] * keep));
            p[1] = static_cast<uint8_t>(div255(c.g * a) + div255(p[1] * keep));
            p[2] = static_cast<uint8_t>(div255(c.b * a) + div255(p[2] * keep));
            p[3] = static_cast<uint8_t>(a + div255(p[3] * keep));
        }
    }
}

}  // namespace

Label* Label::create() { return createAutoreleased<Label>(); }

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    return createAutoreleasedWith<Label>(&Label::initWithTTF, text, fontFile, fontSize, dimensions, hAlignment,
                                         vAlignment);
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment hAlignment,
                               float maxLineWidth) {
    return createAutoreleasedWith<Label>(&Label::initWithBMFont, fntFile, text, hAlignment, maxLineWidth);
}

Label::Label() = default;

Label::~Label() {
    releaseTexture();
    if (bmFont_) bmFont_->release();
}

bool Label::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

// The fields are set directly and laid out once at the end; going through the setters would repeat
// the layout for each of them.
bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                        const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (!init()) return false;
    text_ = text;
    fontFile_ = fontFile;
    fontSize_ = fontSize;
    dimensions_ = dimensions;
    hAlignment_ = hAlignment;
    vAlignment_ = vAlignment;
    updateLayout();
    return true;
}

bool Label::initWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment hAlignment,
                           float maxLineWidth) {
    if (!init()) return false;
    // The file name is kept even if the font fails to load: it is what marks the label as a bitmap
    // one in updateLayout and hasFont.
    bmFontFile_ = fntFile;
    bmFont_ = BMFontConfiguration::getOrCreate(fntFile);
    // The label holds its own reference for as long as it lives; the destructor gives it back.
    if (bmFont_) bmFont_->retain();
    text_ = text;
    hAlignment_ = hAlignment;
    dimensions_ = Size(maxLineWidth, 0.0f);
    updateLayout();
    return true;
}

bool Label::hasFont() const {
    if (!bmFontFile_.empty()) return bmFont_ != nullptr;
    return fontFound_;
}

// Setting the same text again costs one comparison, so callers may do it each frame. A real change
// only marks a TrueType picture as out of date, and several changes before the next draw lead to
// one render.
void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    updateLayout();
}

void Label::setFontFile(const std::string& fontFile) {
    if (fontFile == fontFile_) return;
    fontFile_ = fontFile;
    updateLayout();
}

void Label::setFontSize(float size) {
    if (size == fontSize_) return;
    fontSize_ = size;
    updateLayout();
}

// Colour does not move any glyph, so this skips the layout.
void Label::setTextColor(const Color4B& color) {
    if (color == textColor_) return;
    textColor_ = color;
    // Bitmap glyphs take the colour at draw time; TTF bakes it into the texture.
    if (!bmFont_) textureDirty_ = true;
}

void Label::enableOutline(const Color4B& color, int outlineSize) {
    // Clamp before comparing, so a negative size means no outline and does not cause a new layout
    // on a label that already has none.
    outlineSize = std::max(0, outlineSize);
    if (color == outlineColor_ && outlineSize == outlineSize_) return;
    outlineColor_ = color;
    outlineSize_ = outlineSize;
    updateLayout();
}

void Label::enableShadow(const Color4B& color, const Size& offset, int blurRadius) {
    // The blur reads 2 * radius + 1 pixels for each pixel and axis, so the upper limit also bounds
    // the cost of a render.
    blurRadius = std::clamp(blurRadius, 0, 64);
    if (shadowEnabled_ && color == shadowColor_ && offset == shadowOffset_ && blurRadius == shadowBlur_) return;
    shadowEnabled_ = true;
    shadowColor_ = color;
    shadowOffset_ = offset;
    shadowBlur_ = blurRadius;
    updateLayout();
}

// Colours, shadow offset and blur radius keep their values; only the outline size and the shadow
// switch are reset.
void Label::disableEffect() {
    if (outlineSize_ == 0 && !shadowEnabled_) return;
    outlineSize_ = 0;
    shadowEnabled_ = false;
    updateLayout();
}

void Label::setDimensions(float width, float height) {
    // Zero on an axis means fit the text there, and negative input is treated the same way.
    const Size d(std::max(0.0f, width), std::max(0.0f, height));
    if (d == dimensions_) return;
    dimensions_ = d;
    updateLayout();
}

void Label::setAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, vAlignment_); }

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (hAlignment == hAlignment_ && vAlignment == vAlignment_) return;
    hAlignment_ = hAlignment;
    vAlignment_ = vAlignment;
    updateLayout();
}

void Label::setLineSpacing(float spacing) {
    if (spacing == lineSpacing_) return;
    lineSpacing_ = spacing;
    updateLayout();
}

void Label::setLineHeight(float height) {
    height = std::max(0.0f, height);
    if (height == lineHeight_) return;
    lineHeight_ = height;
    updateLayout();
}

// The result is in points: bitmap metrics are divided by the scale of the first page, TrueType
// ones by the scale used at the last layout. lineSpacing_ is not included.
float Label::getLineHeight() const {
    if (lineHeight_ > 0.0f) return lineHeight_;
    if (bmFont_) {
        const Texture2D* page = bmFont_->getPageTexture(0);
        return bmFont_->getLineHeight() / (page ? page->getContentScale() : 1.0f);
    }
    return fontFound_ ? lineSkip_ / layoutScale_ : 0.0f;
}

float Label::contentScale() const {
    const float s = Director::getInstance()->getContentScaleFactor();
    // Sizes are divided by this value, so it must stay above zero.
    return s > 0.0f ? s : 1.0f;
}

// Lets go of both places a picture can live in. Either or both may be set, since getTexture can
// add a copy beside the atlas place.
void Label::releaseTexture() {
    if (texture_) texture_->release();
    texture_ = nullptr;
    if (place_) LabelAtlas::getInstance()->remove(place_);
}

void Label::updateLayout() {
    // The file name decides, not bmFont_: a bitmap label whose font is missing must still reach
    // layoutBMFont, which handles the null.
    if (!bmFontFile_.empty())
        layoutBMFont();
    else
        layoutTTF();
}

// Works in whole pixels at the content scale and converts to points only for the content size.
// Nothing is drawn here; the lines, canvas size, pixel size and scale are stored for renderTTF.
void Label::layoutTTF() {
    layoutScale_ = contentScale();
    const float scale = layoutScale_;
    // The font is fetched again when rendering: the cache may have been emptied meanwhile.
    pixelSize_ = static_cast<int>(std::lround(fontSize_ * scale));
    TTF_Font* font = FontCache::getInstance()->getFont(fontFile_, pixelSize_);
    fontFound_ = font != nullptr;
    lines_.clear();
    textureDirty_ = true;
    canvasWidth_ = canvasHeight_ = 0;
    const Size box(dimensions_.width, dimensions_.height);
    // With nothing to show, the label still takes up its box. The old picture goes at once, and
    // clearing the flag spares draw a pointless render.
    if (!font || text_.empty()) {
        setContentSize(box);
        releaseTexture();
        textureDirty_ = false;
        return;
    }
    lineSkip_ = TTF_FontLineSkip(font);
    prepareFont(font, text_);
    const int outline = static_cast<int>(std::lround(outlineSize_ * scale));
    const int shadowX = shadowEnabled_ ? static_cast<int>(std::lround(shadowOffset_.width * scale)) : 0;
    // The offset has y up while canvas rows run down, hence the minus sign: an offset height of -2
    // at scale 2 puts the shadow 4 pixels lower.
    const int shadowY = shadowEnabled_ ? static_cast<int>(std::lround(-shadowOffset_.height * scale)) : 0;
    const int blur = shadowEnabled_ ? shadowBlur_ : 0;
    // Room for the shadow beside the text. An offset width of 2 at scale 2 with blur 3 gives 4 + 3
    // = 7 pixels.
    const int padX = shadowEnabled_ ? std::abs(shadowX) + blur : 0;
    const int padY = shadowEnabled_ ? std::abs(shadowY) + blur : 0;

    // Outline and shadow take their share of the box: 100 points at scale 2, outline 2 and padX 7
    // leave 200 - 4 - 7 = 189 pixels. The floor of 1 matters because wrapText reads zero or less
    // as no wrapping, which would turn a very narrow box into one long line.
    const float wrapWidth = box.width > 0.0f ? std::max(1.0f, box.width * scale - 2.0f * outline - padX) : 0.0f;
    auto measure = [font](const std::string& s) {
        int w = 0, h = 0;
        if (s.empty() || TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0.0f;
        return static_cast<float>(w);
    };
    float widest = 0.0f;
    for (std::string& text : wrapText(text_, wrapWidth, measure)) {
        Line line;
        // Measure before the move below empties text.
        line.width = measure(text);
        line.text = std::move(text);
        widest = std::max(widest, line.width);
        lines_.push_back(std::move(line));
    }
    const int fontHeight = TTF_FontHeight(font);
    // The two terms are rounded one by one, and renderTTF does the same; a different rounding
    // there would place the lines off the height computed here.
    const int advance = static_cast<int>(std::lround(lineHeight_ > 0.0f ? lineHeight_ * scale : TTF_FontLineSkip(font))) +
                        static_cast<int>(std::lround(lineSpacing_ * scale));
    // The first line takes the full font height and each further one adds the advance: height 20,
    // advance 24 and three lines give 68 before outline and padding. A strongly negative line
    // spacing cannot make the block lower than one line.
    const int blockHeight =
        std::max(fontHeight, fontHeight + static_cast<int>(lines_.size() - 1) * advance) + 2 * outline + padY;
    const int blockWidth = static_cast<int>(std::ceil(widest)) + 2 * outline + padX;
    canvasWidth_ = box.width > 0.0f ? static_cast<int>(std::ceil(box.width * scale)) : blockWidth;
    canvasHeight_ = box.height > 0.0f ? static_cast<int>(std::ceil(box.height * scale)) : blockHeight;
    canvasWidth_ = std::min(canvasWidth_, kMaxCanvas);
    canvasHeight_ = std::min(canvasHeight_, kMaxCanvas);
    // Without a box the size comes from the rounded canvas rather than the raw text width, so
    // picture pixels and screen pixels match at this scale.
    setContentSize(Size(box.width > 0.0f ? box.width : canvasWidth_ / scale,
                        box.height > 0.0f ? box.height : canvasHeight_ / scale));
}

void Label::renderTTF() {
    // Cleared before anything can fail, so a label that cannot be rendered is not tried again on
    // each draw but only after the next change.
    textureDirty_ = false;
    releaseTexture();
    if (!fontFound_ || lines_.empty() || canvasWidth_ <= 0 || canvasHeight_ <= 0) return;
    TTF_Font* font = FontCache::getInstance()->getFont(fontFile_, pixelSize_);
    if (!font) return;
    ++renderCount_;
    // Uses the scale saved by the layout, not the current one, since the line widths and canvas
    // were measured with it. The geometry below repeats the formulas in layoutTTF and has to be
    // changed together with them.
    const float scale = layoutScale_;
    const int outline = static_cast<int>(std::lround(outlineSize_ * scale));
    const int shadowX = shadowEnabled_ ? static_cast<int>(std::lround(shadowOffset_.width * scale)) : 0;
    const int shadowY = shadowEnabled_ ? static_cast<int>(std::lround(-shadowOffset_.height * scale)) : 0;
    const int blur = shadowEnabled_ ? shadowBlur_ : 0;
    const int padX = shadowEnabled_ ? std::abs(shadowX) + blur : 0;
    const int padY = shadowEnabled_ ? std::abs(shadowY) + blur : 0;
    const int fontHeight = TTF_FontHeight(font);
    const int advance = static_cast<int>(std::lround(lineHeight_ > 0.0f ? lineHeight_ * scale : TTF_FontLineSkip(font))) +
                        static_cast<int>(std::lround(lineSpacing_ * scale));
    const int blockHeight =
        std::max(fontHeight, fontHeight + static_cast<int>(lines_.size() - 1) * advance) + 2 * outline + padY;

    // The text sits away from the shadow's side, so both fit the block.
    const int textLeft = shadowX < 0 ? -shadowX + blur : blur;
    // With shadowX = -4 and blur 3 the text starts at 7 and its shadow at 3, both inside the 7
    // extra pixels. The vertical case works alike.
    const int textTop = shadowY < 0 ? -shadowY + blur : blur;
    int blockTop = 0;
    // This goes negative when the text is taller than its box: a block of 79 in a canvas of 50
    // starts at -29 for BOTTOM, which cuts off the first lines.
    if (vAlignment_ == TextVAlignment::CENTER) blockTop = (canvasHeight_ - blockHeight) / 2;
    if (vAlignment_ == TextVAlignment::BOTTOM) blockTop = canvasHeight_ - blockHeight;

    struct Placed {
        Mask fill, edge;
        int x = 0, y = 0;  // top-left of the outline (or fill) surface
    };
    std::vector<Placed> placed(lines_.size());
    // Direction and script belong to the font object, which other labels share through the cache,
    // so they may have changed since the layout.
    prepareFont(font, text_);
    for (size_t i = 0; i < lines_.size(); ++i) {
        placed[i].fill = renderMask(font, lines_[i].text);
        // Each line is aligned with its outline and shadow room included. Width 100, outline 2 and
        // padX 7 make 111; centred in 200 that starts at 44, and textLeft then moves the glyphs
        // inside it.
        const int lineWidth = static_cast<int>(std::ceil(lines_[i].width)) + 2 * outline + padX;
        int x = 0;
        if (hAlignment_ == TextHAlignment::CENTER) x = (canvasWidth_ - lineWidth) / 2;
        if (hAlignment_ == TextHAlignment::RIGHT) x = canvasWidth_ - lineWidth;
        placed[i].x = x + textLeft;
        placed[i].y = blockTop + textTop + static_cast<int>(i) * advance;
    }
    if (outline > 0) {
        TTF_Font* edgeFont = FontCache::getInstance()->getFont(fontFile_, pixelSize_, outline);
        if (edgeFont) {
            // The outline font is a separate object with a direction of its own. If it cannot be
            // opened the edge masks stay empty and the fill is still drawn.
            prepareFont(edgeFont, text_);
            for (size_t i = 0; i < lines_.size(); ++i) placed[i].edge = renderMask(edgeFont, lines_[i].text);
        }
    }

    std::vector<uint8_t> pixels(static_cast<size_t>(canvasWidth_) * canvasHeight_ * 4, 0);
    if (shadowEnabled_) {
        // All shadows come first, then all outlines, then all fills. Finishing one line at a time
        // would let the shadow of a line cover the text of the line above when they overlap.
        for (Placed& p : placed) {
            // A copy, because the blur works in place and the sharp mask is needed again below.
            Mask shadow = outline > 0 ? p.edge : p.fill;
            blurMask(shadow, blur);
            composite(pixels, canvasWidth_, canvasHeight_, shadow, p.x + shadowX, p.y + shadowY, shadowColor_);
        }
    }
    if (outline > 0)
        for (const Placed& p : placed) composite(pixels, canvasWidth_, canvasHeight_, p.edge, p.x, p.y, outlineColor_);
    // The outline surface reaches outline pixels further on each side, so the fill moves in by
    // that much to sit in its middle.
    for (const Placed& p : placed)
        composite(pixels, canvasWidth_, canvasHeight_, p.fill, p.x + outline, p.y + outline, textColor_);

    // After a render the picture is either on an atlas page or in texture_, not in both.
    place_ = LabelAtlas::getInstance()->add(pixels.data(), canvasWidth_, canvasHeight_);
    if (place_) return;
    // Too big for a page: a texture of its own.
    auto* texture = new Texture2D();
    // On failure neither is set, and the label draws nothing until something changes.
    if (!texture->initWithData(pixels.data(), canvasWidth_, canvasHeight_, true, scale)) {
        texture->release();
        return;
    }
    texture_ = texture;
}

// Works in points throughout and, unlike the TrueType path, builds the final quads right away.
void Label::layoutBMFont() {
    glyphQuads_.clear();
    glyphPages_.clear();
    lines_.clear();
    if (!bmFont_) {
        setContentSize(dimensions_);
        return;
    }
    const Texture2D* page0 = bmFont_->getPageTexture(0);
    const float pxPerPoint = page0 ? page0->getContentScale() : 1.0f;
    // Glyph metrics are in pixels of the font page: at a page scale of 2 an advance of 20 becomes
    // 10 points. The scale of the first page is used for all pages.
    const float inv = 1.0f / (pxPerPoint > 0.0f ? pxPerPoint : 1.0f);
    const BMFontConfiguration* font = bmFont_;
    auto measure = [font, inv](const std::string& s) {
        float w = 0.0f;
        uint32_t prev = 0;
        for (size_t i = 0; i < s.size();) {
            const uint32_t cp = nextCodepoint(s, i);
            const BMFontConfiguration::Glyph* g = font->getGlyph(cp);
            // A character without a glyph takes no width and leaves prev alone, so its neighbours
            // are kerned against each other. The placing loop below follows the same rule; if they
            // differed, centred and right-aligned lines would be off.
            if (!g) continue;
            w += (g->xAdvance + (prev ? font->getKerning(prev, cp) : 0)) * inv;
            prev = cp;
        }
        return w;
    };
    float widest = 0.0f;
    for (std::string& text : wrapText(text_, dimensions_.width, measure)) {
        Line line;
        line.width = measure(text);
        line.text = std::move(text);
        widest = std::max(widest, line.width);
        lines_.push_back(std::move(line));
    }
    const float advance = (lineHeight_ > 0.0f ? lineHeight_ : bmFont_->getLineHeight() * inv) + lineSpacing_;
    const float lineHeight = bmFont_->getLineHeight() * inv;
    const float blockHeight = std::max(lineHeight, lineHeight + (lines_.size() - 1) * advance);
    const float width = dimensions_.width > 0.0f ? dimensions_.width : widest;
    const float height = dimensions_.height > 0.0f ? dimensions_.height : blockHeight;
    float blockTop = height;  // y of the first line's top, y up
    // For height 100 and a block of 60 the first line's top is at 100 for TOP, 80 for CENTER and
    // 60 for BOTTOM.
    if (vAlignment_ == TextVAlignment::CENTER) blockTop = (height + blockHeight) * 0.5f;
    if (vAlignment_ == TextVAlignment::BOTTOM) blockTop = blockHeight;
    for (size_t li = 0; li < lines_.size(); ++li) {
        const Line& line = lines_[li];
        float x = 0.0f;
        if (hAlignment_ == TextHAlignment::CENTER) x = (width - line.width) * 0.5f;
        if (hAlignment_ == TextHAlignment::RIGHT) x = width - line.width;
        const float top = blockTop - li * advance;
        uint32_t prev = 0;
        for (size_t i = 0; i < line.text.size();) {
            const uint32_t cp = nextCodepoint(line.text, i);
            const BMFontConfiguration::Glyph* g = bmFont_->getGlyph(cp);
            if (!g) continue;
            // Kerning shifts this glyph itself, so it goes in before the quad is placed, while the
            // advance goes in after it.
            if (prev) x += bmFont_->getKerning(prev, cp) * inv;
            prev = cp;
            const Texture2D* page = bmFont_->getPageTexture(g->page);
            // Glyphs without an area, such as a space, only move the pen.
            if (g->rect.size.width > 0.0f && g->rect.size.height > 0.0f && page) {
                const float x0 = x + g->xOffset * inv, x1 = x0 + g->rect.size.width * inv;
                // yOffset counts down from the top of the line: top 80, offset 4 and height 20 at
                // inv 0.5 give y1 = 78 and y0 = 68.
                const float y1 = top - g->yOffset * inv, y0 = y1 - g->rect.size.height * inv;
                const float tw = static_cast<float>(page->getPixelsWide()), th = static_cast<float>(page->getPixelsHigh());
                const float u0 = g->rect.origin.x / tw, u1 = g->rect.getMaxX() / tw;
                const float v0 = g->rect.origin.y / th, v1 = g->rect.getMaxY() / th;
                Vertex q[4];
                // Corners go bottom left, bottom right, top left, top right, the order the indices
                // in draw expect. v grows downwards in the page, so the lower corners take v1.
                q[0].position = Vec2(x0, y0), q[0].u = u0, q[0].v = v1;
                q[1].position = Vec2(x1, y0), q[1].u = u1, q[1].v = v1;
                q[2].position = Vec2(x0, y1), q[2].u = u0, q[2].v = v0;
                q[3].position = Vec2(x1, y1), q[3].u = u1, q[3].v = v0;
                glyphQuads_.insert(glyphQuads_.end(), q, q + 4);
                // One page entry for every four vertices: draw finds the corners of glyph g at g *
                // 4.
                glyphPages_.push_back(g->page);
            }
            x += g->xAdvance * inv;
        }
    }
    setContentSize(Size(width, height));
}

// A pending TrueType change is rendered here even if the label is fully transparent. The label
// keeps ownership of a TrueType result and releases it at the next render, so a caller that wants
// it for longer must retain it.
Texture2D* Label::getTexture() {
    if (bmFont_) return bmFont_->getPageTexture(0);
    if (textureDirty_) renderTTF();
    if (!texture_ && place_) {
        // A copy of its place on the page, made on request only.
        const Texture2D& page = *place_.page;
        const size_t row = static_cast<size_t>(place_.width) * 4;
        // A page row is wider than the label, so the rows are copied one by one. For a place at
        // (10, 20) on a page 512 wide, the first starts at byte (20 * 512 + 10) * 4 = 41000.
        std::vector<uint8_t> pixels(row * place_.height);
        for (int y = 0; y < place_.height; ++y)
            std::memcpy(&pixels[y * row],
                        &page.getPixelData()[(static_cast<size_t>(place_.y + y) * page.getPixelsWide() + place_.x) * 4],
                        row);
        auto* texture = new Texture2D();
        if (texture->initWithData(pixels.data(), place_.width, place_.height, true, layoutScale_))
            texture_ = texture;
        else
            texture->release();
    }
    // The copy stays in texture_, so asking again without a change makes no second one.
    return texture_;
}

Color4B Label::vertexColor(const Color4B& tint) const {
    // The colour channels are multiplied by the alpha because both draw paths blend as
    // premultiplied. Opacity 128 with an opaque tint of 200 on a white node gives channel 100 and
    // alpha 128.
    const float a = displayedOpacity_ / 255.0f * tint.a / 255.0f;
    auto ch = [a](uint8_t node, uint8_t t) {
        return static_cast<uint8_t>(std::lround(node * (t / 255.0f) * a));
    };
    return Color4B(ch(displayedColor_.r, tint.r), ch(displayedColor_.g, tint.g), ch(displayedColor_.b, tint.b),
                   static_cast<uint8_t>(std::lround(a * 255.0f)));
}

void Label::draw(Renderer* renderer, const AffineTransform& transform, uint32_t /*flags*/) {
    if (!renderer) return;
    if (bmFont_) {
        if (glyphQuads_.empty()) return;
        const Color4B color = vertexColor(textColor_);
        // Two triangles sharing the edge between corners 1 and 2.
        static const uint16_t kQuad[6] = {0, 1, 2, 2, 1, 3};
        // Runs of glyphs on one page go over in one call (16-bit indices: ≤ 16383 quads).
        size_t start = 0;
        const size_t count = glyphPages_.size();
        while (start < count) {
            size_t end = start;
            while (end < count && glyphPages_[end] == glyphPages_[start] && end - start < 16383) ++end;
            scratch_.clear();
            scratchIndices_.clear();
            for (size_t g = start; g < end; ++g) {
                // At most 16383 quads make 65532 vertices, so the highest index, 65531, still fits
                // in 16 bits.
                const uint16_t base = static_cast<uint16_t>(scratch_.size());
                for (int k = 0; k < 4; ++k) {
                    Vertex v = glyphQuads_[g * 4 + k];
                    // The stored quads stay in node space, so moving the label or changing its
                    // colour needs no new layout.
                    v.position = transform.apply(v.position);
                    v.color = color;
                    scratch_.push_back(v);
                }
                for (uint16_t idx : kQuad) scratchIndices_.push_back(static_cast<uint16_t>(base + idx));
            }
            renderer->addTriangles(bmFont_->getPageTexture(glyphPages_[start]), BlendFunc::alphaPremultiplied(),
                                   ShaderKind::PositionTextureColor, scratch_.data(),
                                   static_cast<uint32_t>(scratch_.size()), scratchIndices_.data(),
                                   static_cast<uint32_t>(scratchIndices_.size()));
            start = end;
        }
        return;
    }
    // Wholly transparent it adds nothing to the picture, so a label that fades in is first
    // rendered when it starts to show, not in the (often busy) frame that made it.
    if (displayedOpacity_ == 0) return;
    if (textureDirty_) renderTTF();
    // The atlas place wins over texture_, which may only be a copy made by getTexture; drawing
    // from the shared page is what lets labels batch.
    Texture2D* texture = place_ ? place_.page.get() : texture_;
    if (!texture) return;
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
    if (place_) {
        const float w = static_cast<float>(texture->getPixelsWide()), h = static_cast<float>(texture->getPixelsHigh());
        // Only the label's own rectangle of the page is sampled; a texture of its own is used from
        // 0 to 1.
        u0 = place_.x / w, u1 = (place_.x + place_.width) / w;
        v0 = place_.y / h, v1 = (place_.y + place_.height) / h;
    }
    const Size size = getContentSize();
    // White, because the text, outline and shadow colours are already in the picture; only the
    // node's colour and opacity are added here.
    const Color4B color = vertexColor(Color4B(255, 255, 255, 255));
    Vertex q[4];
    // Canvas row 0 is the top of the text, so the lower corners take the larger v.
    q[0].position = transform.apply(Vec2(0.0f, 0.0f)), q[0].u = u0, q[0].v = v1;
    q[1].position = transform.apply(Vec2(size.width, 0.0f)), q[1].u = u1, q[1].v = v1;
    q[2].position = transform.apply(Vec2(0.0f, size.height)), q[2].u = u0, q[2].v = v0;
    q[3].position = transform.apply(Vec2(size.width, size.height)), q[3].u = u1, q[3].v = v0;
    for (Vertex& v : q) v.color = color;
    renderer->addQuad(texture, BlendFunc::alphaPremultiplied(), ShaderKind::PositionTextureColor, q);
}

}  // namespace eng
