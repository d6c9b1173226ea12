#include "engine/nodes/FontCache.h"

#include <SDL2/SDL_ttf.h>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace eng {

namespace {
FontCache* s_instance = nullptr;
}

FontCache* FontCache::getInstance() {
    if (!s_instance) s_instance = new FontCache();
    return s_instance;
}

void FontCache::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

FontCache::FontCache() {
    // TTF_Init counts its calls, so this pairs with the TTF_Quit in the destructor.
    ready_ = TTF_Init() == 0;
    if (!ready_) {
        log("FontCache: SDL_ttf failed to start: %s", TTF_GetError());
        return;
    }
    int major = 0, minor = 0, patch = 0;
    TTF_GetHarfBuzzVersion(&major, &minor, &patch);
    shaping_ = major > 0 || minor > 0 || patch > 0;
}

FontCache::~FontCache() {
    for (auto& entry : fonts_) TTF_CloseFont(entry.second);
    fonts_.clear();
    if (ready_) TTF_Quit();
}

TTF_Font* FontCache::getFont(const std::string& fontFile, int pixelSize, int outline) {
    if (!ready_ || fontFile.empty() || pixelSize <= 0 || outline < 0) return nullptr;
    const std::string path = FileUtils::getInstance().fullPathForFilename(fontFile);
    const std::string key = path.empty() ? fontFile : path;
    auto it = fonts_.find({key, pixelSize, outline});
    if (it != fonts_.end()) return it->second;
    if (failed_.count(key)) return nullptr;
    TTF_Font* font = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), pixelSize);
    if (!font) {
        failed_.insert(key);
        log("Label: cannot open font \"%s\"%s%s", fontFile.c_str(), path.empty() ? " (not found)" : ": ",
            path.empty() ? "" : TTF_GetError());
        return nullptr;
    }
    if (outline > 0) TTF_SetFontOutline(font, outline);
    fonts_[{key, pixelSize, outline}] = font;
    return font;
}

bool FontCache::hasGlyph(TTF_Font* font, uint32_t codePoint) { return font && TTF_GlyphIsProvided32(font, codePoint); }

}  // namespace eng
