/*
 * Stores a level file's sequence as entries and converts them on reading. Numbers, flags and
 * points are parsed from an entry's text at each call, while nested dictionaries and arrays come
 * from its container.
 */
#include "game/levels/LHArray.h"

#include "game/levels/LHDictionary.h"
#include "game/levels/LHUtils.h"

// Defined in LHDictionary.cpp, since arrays and dictionaries convert nested values through the
// same function.
LHEntry LHEntryFromValue(const eng::Value& v, int depth);

namespace {
// Gives stringAtIndex something lasting to refer to when the index is out of range.
const std::string kEmpty;
}

LHArray* LHArray::create() {
    LHArray* a = new LHArray();
    a->autorelease();
    return a;
}

LHArray* LHArray::createWithValueVector(const eng::ValueVector& vector) {
    LHArray* a = create();
    a->items_.reserve(vector.size());
    for (const eng::Value& v : vector) {
        // Null values are dropped and later ones move up: a, null, b leaves b at index 1.
        if (!v.isNull()) a->items_.push_back(LHEntryFromValue(v, 1));
    }
    return a;
}

const std::string& LHArray::stringAtIndex(size_t i) const { return i < items_.size() ? items_[i].text : kEmpty; }
int LHArray::intAtIndex(size_t i) const { return LHUtils::intFromString(stringAtIndex(i)); }
float LHArray::floatAtIndex(size_t i) const { return LHUtils::floatFromString(stringAtIndex(i)); }
bool LHArray::boolAtIndex(size_t i) const { return LHUtils::boolFromString(stringAtIndex(i)); }
eng::Vec2 LHArray::pointAtIndex(size_t i) const { return LHUtils::pointFromString(stringAtIndex(i)); }
LHDictionary* LHArray::dictAtIndex(size_t i) const { return i < items_.size() ? items_[i].asDictionary() : nullptr; }
LHArray* LHArray::arrayAtIndex(size_t i) const { return i < items_.size() ? items_[i].asArray() : nullptr; }

void LHArray::addDictionary(LHDictionary* dict) {
    LHEntry e(LHEntry::Kind::Dictionary, std::string());
    e.container = dict;
    items_.push_back(std::move(e));
}

void LHArray::addArray(LHArray* array) {
    LHEntry e(LHEntry::Kind::Array, std::string());
    e.container = array;
    items_.push_back(std::move(e));
}
