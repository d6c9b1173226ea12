/*
 * Keeps one process-wide table of creators by name and makes user properties from it.
 */
#include "game/levels/LHUserPropertyProtocol.h"

#include <unordered_map>

namespace {

// Built on first use, so static initialisers elsewhere can register in whatever order they run.
std::unordered_map<std::string, LHUserPropertyProtocol::Creator>& registry() {
    static std::unordered_map<std::string, LHUserPropertyProtocol::Creator> creators;
    return creators;
}

}  // namespace

bool LHUserPropertyProtocol::registerUserProperty(const std::string& name, Creator creator) {
    registry()[name] = std::move(creator);
    return true;
}

LHUserPropertyProtocol* LHUserPropertyProtocol::createWithName(const std::string& name) {
    auto it = registry().find(name);
    // An empty std::function counts as unregistered, because calling it would throw.
    return it == registry().end() || !it->second ? nullptr : it->second();
}
