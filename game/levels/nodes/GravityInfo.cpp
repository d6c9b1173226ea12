/*
 * Registers a factory under a class name, fills the three numbers of a push from a level
 * dictionary, and finds that property again from a node.
 */
#include "game/levels/nodes/GravityInfo.h"

#include <cmath>

#include "game/levels/LHDictionary.h"
#include "game/levels/LHNodeProtocol.h"

namespace {

// Runs during static initialisation for its side effect; nothing reads the variable itself.
[[maybe_unused]] const bool kRegistered =
    LHUserPropertyProtocol::registerUserProperty("GravityInfo", [] { return new GravityInfo(); });

void readNumber(LHDictionary* dict, const char* key, float& field) {
    if (!dict->hasKey(key)) return;
    float value = dict->floatForKey(key);
    if (std::isfinite(value)) field = value;
}

}  // namespace

void GravityInfo::setPropertiesFromDictionary(LHDictionary* dict) {
    if (!dict) return;
    readNumber(dict, "Force", Force);
    readNumber(dict, "XValue", XValue);
    readNumber(dict, "YValue", YValue);
}

GravityInfo* GravityInfo::of(eng::Node* node) {
    LHNodeProtocol* protocol = LHNodeProtocol::LHGetNodeProtocol(node);
    LHUserPropertyProtocol* property = protocol ? protocol->getUserProperty() : nullptr;
    // The class name serves as the type check: only a match makes the static_cast below valid.
    if (!property || property->getClassName() != "GravityInfo") return nullptr;
    return static_cast<GravityInfo*>(property);
}
