/*
 * Keeps a level file's key and value pairs in insertion order and converts engine values into
 * entries. Scalars are held as text, which the typed getters parse at each call; maps and vectors
 * become nested containers. Lookups go through find, which scans the items while there are few and
 * uses a hash index once setObject has built one. An empty index_ is the sign that no index exists
 * yet, so both must follow the same rule.
 */
#include "game/levels/LHDictionary.h"

#include "game/levels/LHArray.h"
#include "game/levels/LHPlistReader.h"
#include "game/levels/LHUtils.h"

namespace {

// Lets stringForKey return a reference even when the key is missing.
const std::string kEmpty;
// Up to 16 items are scanned; adding the 17th builds the index.
constexpr size_t kIndexThreshold = 16;

}  // namespace

// Shared with LHArray: engine value -> entry, within the reader's nesting limit.
LHEntry LHEntryFromValue(const eng::Value& v, int depth);

// depth is the nesting level of v, 1 for a value directly inside the outermost container, and
// grows by one with each map or vector entered.
LHEntry LHEntryFromValue(const eng::Value& v, int depth) {
    using T = eng::Value::Type;
    switch (v.getType()) {
        case T::BOOLEAN: return LHEntry(LHEntry::Kind::Boolean, v.asBool() ? "true" : "false");
        case T::INTEGER: return LHEntry(LHEntry::Kind::Integer, v.asString());
        case T::FLOAT:
        case T::DOUBLE: return LHEntry(LHEntry::Kind::Real, v.asString());
        case T::DATE: return LHEntry(LHEntry::Kind::Date, v.asString());
        // Only the kind survives; the bytes are not copied and the text reads as empty.
        case T::DATA: return LHEntry(LHEntry::Kind::Data, std::string());
        case T::MAP: {
            LHEntry e(LHEntry::Kind::Dictionary, std::string());
            LHDictionary* d = LHDictionary::create();
            // At the limit the entry still gets a dictionary, but an empty one, so the recursion
            // ends and readers find a container rather than null.
            if (depth < LHPlistReader::kMaxDepth) {
                for (const auto& item : v.asValueMap()) {
                    // A null value is left out, so its key reads as missing.
                    if (!item.second.isNull()) d->setObject(item.first, LHEntryFromValue(item.second, depth + 1));
                }
            }
            e.container = d;
            return e;
        }
        case T::VECTOR: {
            LHEntry e(LHEntry::Kind::Array, std::string());
            LHArray* a = LHArray::create();
            if (depth < LHPlistReader::kMaxDepth) {
                for (const eng::Value& item : v.asValueVector()) {
                    if (!item.isNull()) a->addObject(LHEntryFromValue(item, depth + 1));
                }
            }
            e.container = a;
            return e;
        }
        case T::STRING: return LHEntry(LHEntry::Kind::String, v.asStringRef());
        case T::NONE: break;
    }
    return LHEntry();
}

LHDictionary* LHDictionary::create() {
    LHDictionary* d = new LHDictionary();
    d->autorelease();
    return d;
}

LHDictionary* LHDictionary::createWithValueMap(const eng::ValueMap& map) {
    LHDictionary* d = create();
    for (const auto& item : map) {
        if (!item.second.isNull()) d->setObject(item.first, LHEntryFromValue(item.second, 1));
    }
    return d;
}

// The pointer leads into items_, so adding a key may move the storage and make it invalid.
const LHEntry* LHDictionary::find(const std::string& key) const {
    if (!index_.empty()) {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &items_[it->second].second;
    }
    for (const Item& item : items_) {
        if (item.first == key) return &item.second;
    }
    return nullptr;
}

void LHDictionary::setObject(const std::string& key, LHEntry entry) {
    if (!index_.empty()) {
        auto it = index_.find(key);
        if (it != index_.end()) {
            // Replacing in place keeps the key's position, so the index stays correct and the
            // order does not change.
            items_[it->second].second = std::move(entry);
            return;
        }
    } else {
        for (Item& item : items_) {
            if (item.first == key) {
                item.second = std::move(entry);
                return;
            }
        }
    }
    items_.emplace_back(key, std::move(entry));
    if (!index_.empty()) {
        // The index stores positions rather than pointers, because items_ may reallocate as it
        // grows.
        index_.emplace(key, items_.size() - 1);
    } else if (items_.size() > kIndexThreshold) {
        index_.reserve(items_.size() * 2);
        // Runs once, when the size passes the threshold, and must cover the earlier items too, as
        // find stops scanning as soon as index_ has content.
        for (size_t i = 0; i < items_.size(); ++i) index_.emplace(items_[i].first, i);
    }
}

void LHDictionary::setDictionary(const std::string& key, LHDictionary* dict) {
    LHEntry e(LHEntry::Kind::Dictionary, std::string());
    e.container = dict;
    setObject(key, std::move(e));
}

void LHDictionary::setArray(const std::string& key, LHArray* array) {
    LHEntry e(LHEntry::Kind::Array, std::string());
    e.container = array;
    setObject(key, std::move(e));
}

// Keys come in the order they were first set; setting one again does not move it.
std::vector<std::string> LHDictionary::allKeys() const {
    std::vector<std::string> keys;
    keys.reserve(items_.size());
    for (const Item& item : items_) keys.push_back(item.first);
    return keys;
}

// The reference is to the stored text itself, so copy it before changing the dictionary.
const std::string& LHDictionary::stringForKey(const std::string& key) const {
    const LHEntry* e = find(key);
    return e ? e->text : kEmpty;
}

// A missing key is parsed as empty text, so the result is whatever LHUtils gives for that; callers
// who must tell the two apart need find.
int LHDictionary::intForKey(const std::string& key) const { return LHUtils::intFromString(stringForKey(key)); }
float LHDictionary::floatForKey(const std::string& key) const { return LHUtils::floatFromString(stringForKey(key)); }
bool LHDictionary::boolForKey(const std::string& key) const { return LHUtils::boolFromString(stringForKey(key)); }
eng::Vec2 LHDictionary::pointForKey(const std::string& key) const { return LHUtils::pointFromString(stringForKey(key)); }
eng::Size LHDictionary::sizeForKey(const std::string& key) const { return LHUtils::sizeFromString(stringForKey(key)); }
eng::Rect LHDictionary::rectForKey(const std::string& key) const { return LHUtils::rectFromString(stringForKey(key)); }
eng::Color3B LHDictionary::colorForKey(const std::string& key) const {
    return LHUtils::colorFromString(stringForKey(key));
}

LHDictionary* LHDictionary::dictForKey(const std::string& key) const {
    const LHEntry* e = find(key);
    return e ? e->asDictionary() : nullptr;
}

LHArray* LHDictionary::arrayForKey(const std::string& key) const {
    const LHEntry* e = find(key);
    return e ? e->asArray() : nullptr;
}
