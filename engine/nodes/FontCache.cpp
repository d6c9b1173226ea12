/*
 * Opens each font once per path, pixel size and outline, and lets all sizes of a file share one
 * read-only mapping. getFont tries the open fonts, then the remembered failures, and only then
 * maps and opens the file. The cache owns both fonts and mappings, and they stay until the
 * instance is destroyed.
 */
#include "engine/nodes/FontCache.h"

#include <SDL2/SDL_ttf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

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

// Closes the fonts handed out so far, so pointers from getFont must not be used afterwards. A
// later getInstance starts with an empty cache.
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
    // SDL_ttf reports 0.0.0 when it was built without HarfBuzz, so a single non-zero part is
    // enough.
    shaping_ = major > 0 || minor > 0 || patch > 0;
}

FontCache::~FontCache() {
    // Open fonts still read from the mapped files, so they are closed before the memory is
    // unmapped, and the library shuts down last.
    for (auto& entry : fonts_) TTF_CloseFont(entry.second);
    fonts_.clear();
    for (auto& entry : files_) ::munmap(entry.second.data, entry.second.size);
    files_.clear();
    if (ready_) TTF_Quit();
}

TTF_Font* FontCache::getFont(const std::string& fontFile, int pixelSize, int outline) {
    if (!ready_ || fontFile.empty() || pixelSize <= 0 || outline < 0) return nullptr;
    const std::string path = FileUtils::getInstance().fullPathForFilename(fontFile);
    // A name that cannot be resolved is its own key, so that its failure can be remembered too.
    const std::string key = path.empty() ? fontFile : path;
    auto it = fonts_.find({key, pixelSize, outline});
    if (it != fonts_.end()) return it->second;
    // Failures are kept by file, not by size: once one size fails, others not yet open return null
    // without a new attempt or log line.
    if (failed_.count(key)) return nullptr;
    std::string error;
    const MappedFile* file = path.empty() ? nullptr : mapFile(path, error);
    // The 1 makes SDL_ttf close the stream, also on failure. That does not free the bytes, which
    // belong to files_ and must outlive the font.
    TTF_Font* font = file ? TTF_OpenFontRW(SDL_RWFromConstMem(file->data, static_cast<int>(file->size)), 1, pixelSize)
                          : nullptr;
    if (file && !font) error = TTF_GetError();
    if (!font) {
        failed_.insert(key);
        log("Label: cannot open font \"%s\"%s%s", fontFile.c_str(), path.empty() ? " (not found)" : ": ",
            error.c_str());
        return nullptr;
    }
    if (outline > 0) TTF_SetFontOutline(font, outline);
    fonts_[{key, pixelSize, outline}] = font;
    return font;
}

const FontCache::MappedFile* FontCache::mapFile(const std::string& path, std::string& error) {
    auto it = files_.find(path);
    if (it != files_.end()) return &it->second;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    struct stat info {};
    MappedFile file;
    if (::fstat(fd, &info) != 0) {
        error = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode) || info.st_size <= 0 || info.st_size > INT32_MAX) {
        // SDL's memory streams take an int size; nothing that big, or empty, is a font.
        error = "not a font file of a usable size";
    } else {
        // The mapping stays valid after the descriptor is closed, so the close below serves
        // success and failure alike.
        void* data = ::mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (data == MAP_FAILED) error = std::strerror(errno);
        else file = MappedFile{data, static_cast<size_t>(info.st_size)};
    }
    ::close(fd);
    if (!file.data) return nullptr;
    return &files_.emplace(path, file).first->second;
}

bool FontCache::hasGlyph(TTF_Font* font, uint32_t codePoint) { return font && TTF_GlyphIsProvided32(font, codePoint); }

}  // namespace eng
