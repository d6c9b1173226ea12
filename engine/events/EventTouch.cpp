/*
 * Builds a touch event, moving the list of touch pointers in.
 */
#include "engine/events/EventTouch.h"

namespace eng {

EventTouch::EventTouch(EventCode code, std::vector<Touch*> touches)
    : Event(Type::Touch), code_(code), touches_(std::move(touches)) {}

}  // namespace eng
