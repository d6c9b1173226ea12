/*
 * Looks keys up in a body description and turns what it finds into values fit for Box2D. Each
 * keyed read goes through find, so a missing key gives a zero or empty result instead of a
 * failure. Floats and point components also pass through sane, while integers and flags are
 * returned as converted. text, map and vector hand out references, either into the given map or to
 * the shared empty constants, so a result must not outlive that map.
 */
#include "game/levels/physics/LHPhysicsValues.h"

#include <cmath>

#include "game/levels/LHUtils.h"

namespace {

const eng::Value* find(const eng::ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

const std::string kEmpty;
const eng::ValueMap kEmptyMap;
const eng::ValueVector kEmptyVector;

}  // namespace

// NaN has to be caught first: its comparisons are all false, so the clamp would let it through.
// Infinity gives 0, not the limit, while 2e7 with the default limit gives 1e7.
float LHPhysicsValues::sane(float v, float limit) {
    if (!std::isfinite(v)) return 0.0f;
    return v > limit ? limit : v < -limit ? -limit : v;
}

float LHPhysicsValues::nonNegative(float v, float limit) {
    v = sane(v, limit);
    return v < 0.0f ? 0.0f : v;
}

bool LHPhysicsValues::has(const eng::ValueMap& map, const char* key) { return find(map, key) != nullptr; }

float LHPhysicsValues::number(const eng::ValueMap& map, const char* key) {
    const eng::Value* v = find(map, key);
    return v ? sane(v->asFloat()) : 0.0f;
}

int LHPhysicsValues::integer(const eng::ValueMap& map, const char* key) {
    const eng::Value* v = find(map, key);
    return v ? v->asInt() : 0;
}

bool LHPhysicsValues::flag(const eng::ValueMap& map, const char* key) {
    const eng::Value* v = find(map, key);
    return v ? v->asBool() : false;
}

const std::string& LHPhysicsValues::text(const eng::ValueMap& map, const char* key) {
    const eng::Value* v = find(map, key);
    // A number stored under the key reads as empty text; it is not converted.
    return v && v->getType() == eng::Value::Type::STRING ? v->asStringRef() : kEmpty;
}

eng::Vec2 LHPhysicsValues::point(const eng::Value& value) {
    if (value.getType() != eng::Value::Type::STRING) return eng::Vec2();
    eng::Vec2 p = LHUtils::pointFromString(value.asStringRef());
    return eng::Vec2(sane(p.x), sane(p.y));
}

eng::Vec2 LHPhysicsValues::point(const eng::ValueMap& map, const char* key) {
    const eng::Value* v = find(map, key);
    return v ? point(*v) : eng::Vec2();
}

const eng::ValueMap& LHPhysicsValues::map(const eng::ValueMap& map, const char* key) {
    const eng::Value* v = find(map, key);
    return v && v->getType() == eng::Value::Type::MAP ? v->asValueMap() : kEmptyMap;
}

const eng::ValueVector& LHPhysicsValues::vector(const eng::ValueMap& map, const char* key) {
    const eng::Value* v = find(map, key);
    return v && v->getType() == eng::Value::Type::VECTOR ? v->asValueVector() : kEmptyVector;
}
