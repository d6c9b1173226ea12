// LHPhysicsValues: typed reads of a body description (an engine value map copied from a
// level file or a sprite sheet). Missing keys read as 0, false, "" or empty; numbers that
// are not finite read as 0 and are clamped to what Box2D can take, so no level value
// reaches Box2D as NaN or infinity.
#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Value.h"

class LHPhysicsValues {
public:
    // Largest coordinate accepted, in metres (about 32 million points).
    static constexpr float kMaxMeters = 1.0e6f;

    static float number(const eng::ValueMap& map, const char* key);
    static int integer(const eng::ValueMap& map, const char* key);
    static bool flag(const eng::ValueMap& map, const char* key);
    static const std::string& text(const eng::ValueMap& map, const char* key);
    // "{x, y}" text; components sanitised.
    static eng::Vec2 point(const eng::ValueMap& map, const char* key);
    static eng::Vec2 point(const eng::Value& value);
    static const eng::ValueMap& map(const eng::ValueMap& map, const char* key);
    static const eng::ValueVector& vector(const eng::ValueMap& map, const char* key);
    static bool has(const eng::ValueMap& map, const char* key);

    // Non-finite gives 0; the result lies in [-limit, limit].
    static float sane(float v, float limit = 1.0e7f);
    static float nonNegative(float v, float limit = 1.0e7f);
};
