// A dictionary of Values: one sorted array of (key, value) pairs. Building and freeing a
// level-sized tree costs one allocation per dictionary instead of one per entry, and a
// lookup is a binary search over keys that mostly sit in one or two cache lines.
//
// It reads like std::unordered_map (find, at, count, operator[], emplace, erase, iteration
// of .first/.second), with two differences a caller must know:
// - iteration is in key order (byte-wise), so it is the same on every platform;
// - inserting or erasing moves the entries, so it invalidates references and iterators
//   into the map (the containers a Value holds stay put: they live on the heap).
// Keys must not be changed through an iterator.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/base/Value.h"

namespace eng {

class ValueMap {
public:
    using key_type = std::string;
    using mapped_type = Value;
    using value_type = std::pair<std::string, Value>;
    using size_type = size_t;
    using iterator = std::vector<value_type>::iterator;
    using const_iterator = std::vector<value_type>::const_iterator;

    ValueMap() noexcept = default;
    // Like a hash map's: of repeated keys the first one stays.
    ValueMap(std::initializer_list<value_type> items);
    // Takes entries in any order; of repeated keys the last one stays (a plist's rule).
    static ValueMap fromEntries(std::vector<value_type>&& entries);

    iterator begin() noexcept { return items_.begin(); }
    iterator end() noexcept { return items_.end(); }
    const_iterator begin() const noexcept { return items_.begin(); }
    const_iterator end() const noexcept { return items_.end(); }
    const_iterator cbegin() const noexcept { return items_.begin(); }
    const_iterator cend() const noexcept { return items_.end(); }

    bool empty() const noexcept { return items_.empty(); }
    size_t size() const noexcept { return items_.size(); }
    void clear() noexcept { items_.clear(); }
    void reserve(size_t n) { items_.reserve(n); }

    iterator find(std::string_view key) noexcept {
        iterator it = lowerBound(key);
        return it != items_.end() && it->first == key ? it : items_.end();
    }
    const_iterator find(std::string_view key) const noexcept { return const_cast<ValueMap*>(this)->find(key); }
    size_t count(std::string_view key) const noexcept { return find(key) != end() ? 1 : 0; }

    // Throws std::out_of_range for a missing key, as the standard maps do.
    Value& at(std::string_view key);
    const Value& at(std::string_view key) const { return const_cast<ValueMap*>(this)->at(key); }

    Value& operator[](std::string_view key) { return try_emplace(key).first->second; }

    // Inserts only when the key is missing; the value is built only then.
    template <class K, class... Args>
    std::pair<iterator, bool> try_emplace(K&& key, Args&&... args) {
        std::string_view k(key);
        iterator it = lowerBound(k);
        if (it != items_.end() && it->first == k) return {it, false};
        it = items_.emplace(it, std::piecewise_construct, std::forward_as_tuple(std::forward<K>(key)),
                            std::forward_as_tuple(std::forward<Args>(args)...));
        return {it, true};
    }
    template <class K, class V>
    std::pair<iterator, bool> emplace(K&& key, V&& value) {
        return try_emplace(std::forward<K>(key), std::forward<V>(value));
    }

    size_t erase(std::string_view key);
    iterator erase(const_iterator pos) { return items_.erase(pos); }

    bool operator==(const ValueMap& other) const { return items_ == other.items_; }
    bool operator!=(const ValueMap& other) const { return !(*this == other); }

    void swap(ValueMap& other) noexcept { items_.swap(other.items_); }

private:
    iterator lowerBound(std::string_view key) noexcept;

    std::vector<value_type> items_;  // sorted by key, keys unique
};

}  // namespace eng
