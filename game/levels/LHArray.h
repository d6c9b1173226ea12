// LHArray: an ordered sequence of a level file (children, devices, fixtures, tags,
// points as "{x, y}" text). Out-of-range indices read as empty text / null.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"
#include "game/levels/LHEntry.h"

class LHDictionary;

class LHArray : public eng::Ref {
public:
    static LHArray* create();
    // Deep copy of an engine value vector (autoreleased).
    static LHArray* createWithValueVector(const eng::ValueVector& vector);

    size_t count() const { return items_.size(); }
    // Null when out of range.
    const LHEntry* objectAtIndex(size_t i) const { return i < items_.size() ? &items_[i] : nullptr; }
    const std::string& stringAtIndex(size_t i) const;
    int intAtIndex(size_t i) const;
    float floatAtIndex(size_t i) const;
    bool boolAtIndex(size_t i) const;
    eng::Vec2 pointAtIndex(size_t i) const;
    LHDictionary* dictAtIndex(size_t i) const;
    LHArray* arrayAtIndex(size_t i) const;
    const std::vector<LHEntry>& entries() const { return items_; }

    void addObject(LHEntry entry) { items_.push_back(std::move(entry)); }
    void addString(const std::string& text) { items_.emplace_back(LHEntry::Kind::String, text); }
    void addDictionary(LHDictionary* dict);
    void addArray(LHArray* array);
    void reserve(size_t n) { items_.reserve(n); }

private:
    friend class LHPlistConverter;
    LHArray() = default;
    std::vector<LHEntry> items_;
};
