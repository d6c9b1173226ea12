// LHDocumentCache: the parsed level documents of this process, so a restarted run, a scene
// opened again or a piece streamed in a second time builds from the tree it already has
// instead of parsing the file again. Keyed by full path and checked against the file's bytes
// on every read (reading and hashing costs a tenth of a parse), so a file changed on disk is
// parsed afresh. The trees are shared and must not be changed once loaded. The least recently
// used documents are dropped once the files held pass kBudgetBytes. Thread-safe.
#pragma once

#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"

class LHDictionary;

class LHDocumentCache {
public:
    // The scenes, cars and popups (a few hundred KB) and about twenty pieces; a parsed tree
    // takes about three times its file's size in memory.
    static constexpr size_t kBudgetBytes = 3u * 1024u * 1024u;

    static LHDocumentCache& getInstance();

    // The file's root dictionary; null when it cannot be read or does not parse (nothing is
    // kept for it then, so a file mended later loads).
    eng::RefPtr<LHDictionary> read(const std::string& fullPath);
    void clear();
    size_t heldBytes() const;

private:
    struct Document {
        std::string path;
        size_t size = 0;
        size_t hash = 0;
        eng::RefPtr<LHDictionary> root;
    };
    LHDocumentCache() = default;
    void drop(std::list<Document>::iterator it);

    mutable std::mutex mutex_;
    std::list<Document> recent_;  // most recently used first
    std::unordered_map<std::string, std::list<Document>::iterator> byPath_;
    size_t heldBytes_ = 0;
};
