// LHValue: a reference-counted box for a point or a colour, so that they can travel in
// engine object arrays (shape outlines, rope and water points, intersections).
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

class LHValue : public eng::Ref {
public:
    // Autoreleased; the other member keeps its zero default.
    static LHValue* create(const eng::Vec2& point);
    static LHValue* create(const eng::Color4F& color);

    const eng::Vec2& getPoint() const { return point_; }
    const eng::Color4F& getColor() const { return color_; }
    void setPoint(const eng::Vec2& p) { point_ = p; }
    void setColor(const eng::Color4F& c) { color_ = c; }

private:
    LHValue() = default;
    eng::Vec2 point_;
    eng::Color4F color_{0.0f, 0.0f, 0.0f, 0.0f};
};
