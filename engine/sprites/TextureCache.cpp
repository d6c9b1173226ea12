/*
 * Maps resolved file paths to textures, holding one reference for each entry. Loading runs in
 * stages: newKeys picks the files still needed, readAll reads them on the calling thread,
 * decodeAll spreads the decoding over several threads, and cacheImages turns the results into
 * textures. A prefetch runs the decoding stage in the background, and takePrefetched merges its
 * images into the map. Methods that look at or change the map therefore call takePrefetched first,
 * and only the calling thread ever touches the map.
 */
#include "engine/sprites/TextureCache.h"

#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <utility>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/sprites/Image.h"
#include "engine/sprites/Texture2D.h"

namespace eng {

static TextureCache* s_instance = nullptr;

TextureCache* TextureCache::getInstance() {
    if (!s_instance) s_instance = new TextureCache();
    return s_instance;
}

// Deleting joins a running prefetch and releases the textures; a later getInstance starts again
// with an empty cache.
void TextureCache::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

TextureCache::~TextureCache() { removeAllTextures(); }

std::string TextureCache::keyFor(const std::string& path) const {
    std::string full = FileUtils::getInstance().fullPathForFilename(path);
    // A name the file search cannot resolve is its own key, which lets textures be registered
    // under made-up names.
    return full.empty() ? path : full;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    takePrefetched();
    if (path.empty()) {
        log("TextureCache: empty image path");
        return nullptr;
    }
    const std::string key = keyFor(path);
    auto it = textures_.find(key);
    if (it != textures_.end()) return it->second;

    Image image;
    // A failure is not remembered, so the next call for this file tries again.
    if (!image.initWithImageFile(key)) return nullptr;
    auto* texture = new Texture2D();
    if (!texture->initWithImage(std::move(image))) {
        texture->release();
        return nullptr;
    }
    // Recording the file is what lets the texture decode itself again after its pixels are
    // dropped.
    texture->setSourceFile(key);
    textures_.emplace(key, texture);  // the cache keeps the creation reference
    return texture;
}

namespace {

// The cores this process may run on (a pinned process gets fewer), at most 16.
unsigned decodeThreads() {
    // hardware_concurrency may return 0, hence the minimum of 1 below. A process pinned to 4 of 32
    // cores gets 4; one allowed 64 gets 16.
    unsigned n = std::thread::hardware_concurrency();
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) n = static_cast<unsigned>(CPU_COUNT(&set));
#endif
    return std::min(16u, std::max(1u, n));
}

}  // namespace

namespace {

// Decodes the files' bytes on the cores this process may use; bytes are freed as they go.
std::vector<Image> decodeAll(const std::vector<std::string>& keys, std::vector<std::vector<uint8_t>>& bytes) {
    // The biggest files first, so no thread is left with a big one at the end.
    std::vector<size_t> order(keys.size());
    // Only the order of work is sorted, so images[i] still belongs to keys[i]. Sizes 10, 500 and
    // 80 give the order 1, 2, 0.
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return bytes[a].size() > bytes[b].size(); });
    std::vector<Image> images(keys.size());
    std::atomic<size_t> next{0};
    auto decode = [&] {
        std::string error;
        // fetch_add gives each position to exactly one thread, so no two threads touch the same
        // images[i] or bytes[i] and no lock is needed. Both vectors keep their length while the
        // threads run.
        for (size_t n; (n = next.fetch_add(1)) < order.size();) {
            const size_t i = order[n];
            // A file that could not be read has no bytes and keeps a default Image, which
            // cacheImages skips.
            if (!bytes[i].empty()) images[i].decode(bytes[i].data(), bytes[i].size(), keys[i], error);
            // Swapping with a temporary frees the buffer at once, where clear would keep its
            // capacity.
            std::vector<uint8_t>().swap(bytes[i]);
        }
    };
    std::vector<std::thread> helpers;
    const unsigned threads = std::min<unsigned>(decodeThreads(), static_cast<unsigned>(keys.size()));
    // Counting starts at 1 because the calling thread decodes too: 4 threads means 3 helpers.
    for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(decode);
    decode();
    // The helpers use this function's locals by reference, so they must finish before it returns.
    for (std::thread& helper : helpers) helper.join();
    return images;
}

// Reading stays on the calling thread; decoding is the cost.
std::vector<std::vector<uint8_t>> readAll(const std::vector<std::string>& keys) {
    FileUtils& files = FileUtils::getInstance();
    std::vector<std::vector<uint8_t>> bytes(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        if (files.isFileExist(keys[i])) bytes[i] = files.getDataFromFile(keys[i]);
    return bytes;
}

}  // namespace

// Lives on the heap so its address stays fixed while the thread writes images through a plain
// pointer. The thread must be joined before this is destroyed, or std::terminate is called.
struct TextureCache::Prefetch {
    std::vector<std::string> keys;
    std::vector<Image> images;
    std::thread thread;
};

std::vector<std::string> TextureCache::newKeys(const std::vector<std::string>& paths) const {
    std::vector<std::string> keys;
    for (const std::string& path : paths) {
        if (path.empty()) continue;
        std::string key = keyFor(path);
        if (textures_.count(key) || std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
        keys.push_back(std::move(key));
    }
    return keys;
}

void TextureCache::cacheImages(const std::vector<std::string>& keys, std::vector<Image>& images) const {
    for (size_t i = 0; i < keys.size(); ++i) {
        // The key is checked again because emplace does not replace an entry, and the new texture
        // would then have no owner.
        if (!images[i].isValid() || textures_.count(keys[i])) continue;
        auto* texture = new Texture2D();
        if (!texture->initWithImage(std::move(images[i]))) {
            texture->release();
            continue;
        }
        texture->setSourceFile(keys[i]);
        textures_.emplace(keys[i], texture);
    }
}

void TextureCache::addImages(const std::vector<std::string>& paths) {
    takePrefetched();
    const std::vector<std::string> keys = newKeys(paths);
    if (keys.empty()) return;
    std::vector<std::vector<uint8_t>> bytes = readAll(keys);
    std::vector<Image> images = decodeAll(keys, bytes);
    cacheImages(keys, images);
}

void TextureCache::prefetchImages(const std::vector<std::string>& paths) {
    takePrefetched();
    std::vector<std::string> keys = newKeys(paths);
    if (keys.empty()) return;
    auto prefetch = std::make_unique<Prefetch>();
    prefetch->keys = std::move(keys);
    Prefetch* p = prefetch.get();
    // The capture is evaluated before the thread starts, so the files are read here and only
    // decoding moves to the background. The lambda is mutable because decodeAll empties bytes.
    prefetch->thread = std::thread([p, bytes = readAll(p->keys)]() mutable { p->images = decodeAll(p->keys, bytes); });
    // prefetch_ is null at this point, since takePrefetched ran above, so no unjoined thread is
    // destroyed by the assignment.
    prefetch_ = std::move(prefetch);
}

void TextureCache::takePrefetched() const {
    if (!prefetch_) return;
    std::unique_ptr<Prefetch> prefetch = std::move(prefetch_);
    // The join must come before images is read, as the thread is still writing it until then.
    prefetch->thread.join();
    cacheImages(prefetch->keys, prefetch->images);
}

void TextureCache::addTexture(Texture2D* texture, const std::string& key) {
    takePrefetched();
    if (!texture) return;
    // Retaining before releasing the old entry keeps the texture alive when it is registered again
    // under its own key.
    texture->retain();
    auto it = textures_.find(key);
    if (it != textures_.end()) {
        it->second->release();
        it->second = texture;
    } else {
        textures_.emplace(key, texture);
    }
    // setPath, unlike setSourceFile, does not make the texture reloadable.
    if (texture->getPath().empty()) texture->setPath(key);
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    takePrefetched();
    // The exact key is tried first, so names given to addTexture are found without a file search.
    auto it = textures_.find(key);
    if (it == textures_.end()) it = textures_.find(keyFor(key));
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeTexture(Texture2D* texture) {
    takePrefetched();
    if (!texture) return;
    // The search goes on after a match because one texture may be registered under several keys,
    // each with its own reference.
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second == texture) {
            it->second->release();
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    takePrefetched();
    auto it = textures_.find(key);
    if (it == textures_.end()) it = textures_.find(keyFor(key));
    if (it == textures_.end()) return;
    it->second->release();
    textures_.erase(it);
}

// Expects non-null textures whose paths name image files. A texture that still has its pixels
// ignores the decoded image; one whose file could not be read gives up reloading for good.
void TextureCache::reloadPixelData(const std::vector<Texture2D*>& textures) {
    std::vector<std::string> keys;
    for (Texture2D* texture : textures) keys.push_back(texture->getPath());
    std::vector<std::vector<uint8_t>> bytes = readAll(keys);
    std::vector<Image> images = decodeAll(keys, bytes);
    for (size_t i = 0; i < textures.size(); ++i) textures[i]->reloadPixelData(std::move(images[i]));
}

void TextureCache::forEachTexture(const std::function<void(Texture2D*)>& fn) const {
    takePrefetched();
    // fn must not add or remove cached textures, since that can invalidate the iteration.
    for (const auto& entry : textures_) fn(entry.second);
}

void TextureCache::removeUnusedTextures() {
    takePrefetched();
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 is the cache's own reference. Frames retain their texture, so unused frames
        // must go first for it to be dropped here.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    takePrefetched();
    // The map is emptied before the releases, so code run by a texture's destructor finds no entry
    // for a texture being destroyed. The clear is needed because a moved-from map has no
    // guaranteed content.
    auto textures = std::move(textures_);
    textures_.clear();
    for (auto& entry : textures) entry.second->release();
}

}  // namespace eng
