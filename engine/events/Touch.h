// One finger on the screen, in design-resolution points (y up). The host converts window
// pixels before it hands touches to the dispatcher.
#pragma once

#include "engine/base/Geometry.h"

namespace eng {

class Touch {
public:
    Touch() = default;
    Touch(int id, const Vec2& location) { setTouchInfo(id, location); }

    // The first call also sets the start and previous locations.
    void setTouchInfo(int id, const Vec2& location);
    void setTouchInfo(int id, float x, float y) { setTouchInfo(id, Vec2(x, y)); }

    int getID() const { return id_; }
    const Vec2& getLocation() const { return location_; }
    const Vec2& getPreviousLocation() const { return previousLocation_; }
    const Vec2& getStartLocation() const { return startLocation_; }
    Vec2 getDelta() const { return location_ - previousLocation_; }

private:
    int id_ = 0;
    bool started_ = false;
    Vec2 location_;
    Vec2 previousLocation_;
    Vec2 startLocation_;
};

}  // namespace eng
