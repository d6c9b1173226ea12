/*
 * Reads a level file whole on each request, hashes its bytes, and hands back the tree parsed
 * earlier when size and hash both match. Reading and hashing happen before the mutex is taken;
 * lookup, parsing and eviction run under it. The list keeps the documents in order of use and the
 * map points into it, so the two change together with the byte total.
 */
#include "game/levels/LHDocumentCache.h"

#include <functional>
#include <string_view>
#include <vector>

#include "engine/base/FileUtils.h"
#include "game/levels/LHDictionary.h"
#include "game/levels/LHPlistReader.h"

LHDocumentCache& LHDocumentCache::getInstance() {
    static LHDocumentCache cache;
    return cache;
}

eng::RefPtr<LHDictionary> LHDocumentCache::read(const std::string& fullPath) {
    eng::FileUtils& files = eng::FileUtils::getInstance();
    const long long size = files.getFileSize(fullPath);
    // Tested before the read, so an oversized file is never brought into memory.
    if (size <= 0 || static_cast<unsigned long long>(size) > LHPlistReader::kMaxFileSize) return nullptr;
    const std::vector<uint8_t> bytes = files.getDataFromFile(fullPath);
    if (bytes.empty()) return nullptr;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const size_t hash = std::hash<std::string_view>()(text);

    std::lock_guard<std::mutex> lock(mutex_);
    auto known = byPath_.find(fullPath);
    if (known != byPath_.end()) {
        const Document& d = *known->second;
        if (d.size == bytes.size() && d.hash == hash) {
            // Splicing relinks the list node without copying it, so the iterator held in byPath_
            // stays valid.
            recent_.splice(recent_.begin(), recent_, known->second);
            return d.root;
        }
        // The stale entry goes before the parse, so a changed file that no longer parses leaves
        // nothing behind.
        drop(known->second);
    }
    eng::RefPtr<LHDictionary> root = LHPlistReader::dictionaryFromData(text.data(), text.size());
    if (!root) return nullptr;
    recent_.push_front(Document{fullPath, bytes.size(), hash, root});
    byPath_[fullPath] = recent_.begin();
    heldBytes_ += bytes.size();
    // The newest document stays even when it alone is over the budget.
    while (heldBytes_ > kBudgetBytes && recent_.size() > 1) drop(std::prev(recent_.end()));
    return root;
}

void LHDocumentCache::drop(std::list<Document>::iterator it) {
    heldBytes_ -= it->size;
    // The path lives inside the list node, so the map entry must go before the node is erased.
    byPath_.erase(it->path);
    recent_.erase(it);
}

void LHDocumentCache::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    recent_.clear();
    byPath_.clear();
    heldBytes_ = 0;
}

size_t LHDocumentCache::heldBytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return heldBytes_;
}
