// One value of a level file: a leaf kept as its text (converted by whichever getter reads
// it), or a nested dictionary or array (shared, immutable once loaded).
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Ref.h"

class LHDictionary;
class LHArray;

struct LHEntry {
    // The element the text came from; getters ignore it, copies into engine values keep it.
    enum class Kind : uint8_t { String, Integer, Real, Boolean, Date, Data, Dictionary, Array };

    Kind kind = Kind::String;
    std::string text;                 // leaves only
    eng::RefPtr<eng::Ref> container;  // LHDictionary or LHArray, by kind

    LHEntry() = default;
    LHEntry(Kind k, std::string t) : kind(k), text(std::move(t)) {}

    bool isLeaf() const { return kind != Kind::Dictionary && kind != Kind::Array; }
    // Null unless the entry holds that kind of container.
    LHDictionary* asDictionary() const;
    LHArray* asArray() const;
};
