// LHTypeCast: dynamic_cast from a node to one of the level classes, remembered per concrete
// type. A cross-cast to a mixin such as LHNodeProtocol walks the type's whole base list
// each time (about a thousand instructions); the answer is one fixed offset per concrete
// type (nothing inherits virtually), so it is worked out once per type and thread.
#pragma once

#include <cstddef>
#include <typeinfo>
#include <unordered_map>

#include "engine/scene/Node.h"

template <class To>
To* LHTypeCast(eng::Node* node) {
    if (!node) return nullptr;
    static constexpr std::ptrdiff_t kNone = PTRDIFF_MIN;
    thread_local std::unordered_map<const std::type_info*, std::ptrdiff_t> offsets;
    const std::type_info* type = &typeid(*node);
    auto it = offsets.find(type);
    if (it == offsets.end()) {
        To* to = dynamic_cast<To*>(node);
        const std::ptrdiff_t offset =
            to ? reinterpret_cast<const char*>(to) - reinterpret_cast<const char*>(node) : kNone;
        it = offsets.emplace(type, offset).first;
    }
    return it->second == kNone ? nullptr : reinterpret_cast<To*>(reinterpret_cast<char*>(node) + it->second);
}
