/*
 * Records a touch's new position and keeps the earlier ones.
 */
#include "engine/events/Touch.h"

namespace eng {

void Touch::setTouchInfo(int id, const Vec2& location) {
    id_ = id;
    // Must run before location_ is overwritten: x = 10, then 15, gives previous 10 and delta 5.
    previousLocation_ = started_ ? location_ : location;
    if (!started_) startLocation_ = location;
    location_ = location;
    started_ = true;
}

}  // namespace eng
