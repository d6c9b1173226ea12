// LHDictionary: a string-keyed dictionary of a level file, reference counted. Leaves are
// text converted by the getter that reads them; a missing key (or one holding another
// kind) reads as empty text: 0, false, "", the zero point/size/rect, black, null.
// Keys keep the order of the file; a repeated key keeps its first place and the last value.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"
#include "game/levels/LHEntry.h"

class LHArray;

class LHDictionary : public eng::Ref {
public:
    using Item = std::pair<std::string, LHEntry>;

    // Empty, autoreleased.
    static LHDictionary* create();
    // Deep copy of an engine value map (autoreleased). Numbers keep their kind; nesting
    // deeper than the reader's limit is dropped.
    static LHDictionary* createWithValueMap(const eng::ValueMap& map);

    bool hasKey(const std::string& key) const { return find(key) != nullptr; }
    const std::string& stringForKey(const std::string& key) const;
    int intForKey(const std::string& key) const;
    float floatForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;
    eng::Vec2 pointForKey(const std::string& key) const;
    eng::Size sizeForKey(const std::string& key) const;
    eng::Rect rectForKey(const std::string& key) const;
    eng::Color3B colorForKey(const std::string& key) const;
    LHDictionary* dictForKey(const std::string& key) const;
    LHArray* arrayForKey(const std::string& key) const;

    // The raw entry, or null.
    const LHEntry* objectForKey(const std::string& key) const { return find(key); }
    size_t count() const { return items_.size(); }
    std::vector<std::string> allKeys() const;
    const std::vector<Item>& entries() const { return items_; }

    // Building (the reader and tests).
    void setObject(const std::string& key, LHEntry entry);
    void setString(const std::string& key, const std::string& text) {
        setObject(key, LHEntry(LHEntry::Kind::String, text));
    }
    void setDictionary(const std::string& key, LHDictionary* dict);
    void setArray(const std::string& key, LHArray* array);

private:
    friend class LHPlistConverter;
    LHDictionary() = default;
    const LHEntry* find(const std::string& key) const;

    std::vector<Item> items_;
    // Built once a dictionary grows past a few keys (sprite-sheet frames, traced fixtures).
    std::unordered_map<std::string, size_t> index_;
};
