// BMFontConfiguration: a bitmap font in the BMFont text format (".fnt": info, common, page,
// chars, char, kernings and kerning lines of key=value pairs) with its page images. Parsed
// once per file and cached; the pages are loaded through the texture cache. Values are in
// the pages' pixels, y down from the top of a line.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace eng {

class Texture2D;

class BMFontConfiguration : public Ref {
public:
    struct Glyph {
        Rect rect;  // in the page, pixels
        int xOffset = 0;
        int yOffset = 0;
        int xAdvance = 0;
        int page = 0;
    };

    // Cached by resolved path; null (one log line) for a missing or broken file or page.
    static BMFontConfiguration* getOrCreate(const std::string& fntFile);
    static void purgeCache();
    // Parses descriptor text; pageDir is prepended to relative page names. Null on error,
    // with the reason in *error.
    static BMFontConfiguration* parse(const std::string& text, const std::string& pageDir, std::string* error);

    ~BMFontConfiguration() override;

    int getLineHeight() const { return lineHeight_; }
    int getBase() const { return base_; }
    int getFontSize() const { return fontSize_; }
    const std::vector<std::string>& getPageFiles() const { return pageFiles_; }
    // Loads the pages on first call; false when one is missing.
    bool loadPages();
    Texture2D* getPageTexture(int page) const;
    const Glyph* getGlyph(uint32_t codepoint) const;
    int getKerning(uint32_t first, uint32_t second) const;
    size_t getGlyphCount() const { return glyphs_.size(); }

private:
    BMFontConfiguration() = default;

    int lineHeight_ = 0;
    int base_ = 0;
    int fontSize_ = 0;
    std::vector<std::string> pageFiles_;
    std::vector<Texture2D*> pages_;  // retained
    std::unordered_map<uint32_t, Glyph> glyphs_;
    std::unordered_map<uint64_t, int> kernings_;
};

}  // namespace eng
