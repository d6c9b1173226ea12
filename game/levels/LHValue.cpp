/*
 * Makes autoreleased boxes that hold either a point or a colour; a caller must retain one it
 * keeps.
 */
#include "game/levels/LHValue.h"

LHValue* LHValue::create(const eng::Vec2& point) {
    LHValue* v = new LHValue();
    v->point_ = point;
    v->autorelease();
    return v;
}

LHValue* LHValue::create(const eng::Color4F& color) {
    LHValue* v = new LHValue();
    v->color_ = color;
    v->autorelease();
    return v;
}
