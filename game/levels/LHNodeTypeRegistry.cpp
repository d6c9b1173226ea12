/*
 * Keeps one process-wide table from type name to creator, filled by static initialisers and read
 * by name afterwards.
 */
#include "game/levels/LHNodeTypeRegistry.h"

#include <algorithm>
#include <unordered_map>

namespace {

std::unordered_map<std::string, LHNodeTypeRegistry::Entry>& registry() {
    // Built on first call, so registrations running during static initialisation find it ready
    // whichever object file comes first.
    static std::unordered_map<std::string, LHNodeTypeRegistry::Entry> types;
    return types;
}

}  // namespace

bool LHNodeTypeRegistry::registerNodeType(const std::string& nodeType, LHNodeCreator create, Kind kind) {
    registry()[nodeType] = Entry{std::move(create), kind};
    return true;
}

const LHNodeTypeRegistry::Entry* LHNodeTypeRegistry::find(const std::string& nodeType) {
    auto it = registry().find(nodeType);
    return it == registry().end() ? nullptr : &it->second;
}

std::vector<std::string> LHNodeTypeRegistry::registeredTypes() {
    std::vector<std::string> names;
    for (const auto& item : registry()) names.push_back(item.first);
    // The hash map's order is unspecified; sorting makes the list repeatable.
    std::sort(names.begin(), names.end());
    return names;
}
