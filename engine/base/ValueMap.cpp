/*
 * Keeps a dictionary's entries in one array ordered by key, with no key twice, which is what the
 * binary search depends on. The initializer list goes through try_emplace entry by entry, while
 * fromEntries orders everything at once and then squeezes out repeats in place. Key lookups in at
 * and erase go through find, which rests on lowerBound.
 */
#include "engine/base/ValueMap.h"

#include <algorithm>

namespace eng {

namespace {

bool keyLess(const ValueMap::value_type& a, const ValueMap::value_type& b) { return a.first < b.first; }

}  // namespace

ValueMap::ValueMap(std::initializer_list<value_type> items) {
    items_.reserve(items.size());
    for (const value_type& item : items) try_emplace(item.first, item.second);
}

ValueMap ValueMap::fromEntries(std::vector<value_type>&& entries) {
    ValueMap map;
    map.items_ = std::move(entries);
    std::vector<value_type>& items = map.items_;
    // Files written by tools come sorted already; only others pay for the sort.
    size_t i = 1;
    while (i < items.size() && items[i - 1].first < items[i].first) ++i;
    // Empty and one-entry input leave here at once, since i starts at 1.
    if (i >= items.size()) return map;
    // Stability decides which repeat survives: b=1, a=2, a=3 becomes a=2, a=3, b=1, and keeping
    // the end of each run gives a=3, b=1.
    std::stable_sort(items.begin(), items.end(), keyLess);
    // Of equal keys the last one (in the original order) wins.
    auto out = items.begin();
    for (auto it = items.begin(); it != items.end(); ++out) {
        auto last = it;
        while (last + 1 != items.end() && last[1].first == it->first) ++last;
        if (out != last) *out = std::move(*last);
        it = last + 1;
    }
    items.erase(out, items.end());
    return map;
}

Value& ValueMap::at(std::string_view key) {
    iterator it = find(key);
    if (it == items_.end()) throw std::out_of_range("ValueMap::at: no key \"" + std::string(key) + "\"");
    return it->second;
}

size_t ValueMap::erase(std::string_view key) {
    iterator it = find(key);
    if (it == items_.end()) return 0;
    items_.erase(it);
    return 1;
}

ValueMap::iterator ValueMap::lowerBound(std::string_view key) noexcept {
    return std::lower_bound(items_.begin(), items_.end(), key,
                            [](const value_type& item, std::string_view k) { return std::string_view(item.first) < k; });
}

}  // namespace eng
