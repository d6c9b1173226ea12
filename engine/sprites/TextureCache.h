// TextureCache: one texture per image file, keyed by the resolved full path. A process-wide
// singleton (not owned by the director), so level loading can fill it before any scene runs.
// The cache retains its textures; sprites and frames retain what they use.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Texture2D;

class TextureCache {
public:
    static TextureCache* getInstance();
    // Drops every texture and the instance itself (tests, shutdown).
    static void destroyInstance();

    // Loads the PNG once; later calls with any name that resolves to the same file return the
    // same texture. Null (and one log line) when the file is missing or broken.
    Texture2D* addImage(const std::string& path);
    // addImage for many files at once, the PNGs decoded in parallel on the cores this
    // process may use. Files already cached are skipped; a missing or broken one is left
    // for addImage to report when it is asked for.
    void addImages(const std::vector<std::string>& paths);
    // Starts decoding the PNGs on helper threads and returns at once; the next use of the
    // cache takes them in (waiting for any still being decoded). For start-up, so decoding
    // overlaps work that does not need it, like opening the window and GL. A missing or
    // broken file is left for addImage to report when it is asked for.
    void prefetchImages(const std::vector<std::string>& paths);
    // Registers a texture made elsewhere under key (retained); replaces an older one.
    void addTexture(Texture2D* texture, const std::string& key);
    // Looks up by key or by a name that resolves to a cached full path; null if absent.
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    // Drops the textures nothing else holds.
    void removeUnusedTextures();
    void removeAllTextures();
    // Texture2D::reloadPixelData for textures whose pixels were dropped, their files decoded
    // in parallel as addImages does.
    void reloadPixelData(const std::vector<Texture2D*>& textures);
    // Calls fn with every cached texture.
    void forEachTexture(const std::function<void(Texture2D*)>& fn) const;
    size_t getTextureCount() const {
        takePrefetched();
        return textures_.size();
    }

private:
    TextureCache() = default;
    ~TextureCache();
    std::string keyFor(const std::string& path) const;
    // Files not cached yet, resolved, each once.
    std::vector<std::string> newKeys(const std::vector<std::string>& paths) const;
    // Waits for a prefetch and caches what it decoded.
    void takePrefetched() const;
    void cacheImages(const std::vector<std::string>& keys, std::vector<class Image>& images) const;

    struct Prefetch;
    // Both filled lazily by takePrefetched, from const lookups too.
    mutable std::unique_ptr<Prefetch> prefetch_;
    mutable std::unordered_map<std::string, Texture2D*> textures_;
};

}  // namespace eng
