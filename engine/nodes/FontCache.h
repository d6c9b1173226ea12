// FontCache: open TrueType/OpenType fonts, one per (resolved path, pixel size, outline), shared by
// every label. Initialises SDL_ttf on first use. Each font file is mapped into memory once and
// every size of it opens from there: read through the file, a new size costs a burst of small
// reads and seeks while FreeType loads and hints its first glyphs. A font that fails to open is
// logged once per path and remembered, so a label with a missing font costs nothing per frame.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>

typedef struct _TTF_Font TTF_Font;

namespace eng {

class FontCache {
public:
    static FontCache* getInstance();
    // Closes every font (tests, shutdown). SDL_ttf itself stays initialised.
    static void destroyInstance();

    // Null when the file is missing, unreadable or not a font (logged once per path).
    // outline > 0 gives a separate font object that draws glyph outlines of that many
    // pixels: SDL_ttf drops its glyph cache whenever a font's outline changes.
    TTF_Font* getFont(const std::string& fontFile, int pixelSize, int outline = 0);
    size_t getFontCount() const { return fonts_.size(); }
    // Whether the installed SDL_ttf shapes text (HarfBuzz): needed for Arabic joining and
    // right-to-left order.
    bool canShapeText() const { return shaping_; }
    // Whether font (from getFont) has a glyph of its own for the Unicode code point.
    static bool hasGlyph(TTF_Font* font, uint32_t codePoint);

private:
    FontCache();
    ~FontCache();

    struct MappedFile {
        void* data = nullptr;
        size_t size = 0;
    };
    // Null (and why in error) when the file cannot be mapped.
    const MappedFile* mapFile(const std::string& path, std::string& error);

    std::map<std::tuple<std::string, int, int>, TTF_Font*> fonts_;
    std::map<std::string, MappedFile> files_;  // outlive the fonts opened from them
    std::set<std::string> failed_;
    bool ready_ = false;
    bool shaping_ = false;
};

}  // namespace eng
