// A touch phase for one or more touches.
#pragma once

#include <vector>

#include "engine/events/Event.h"

namespace eng {

class Touch;

// Carries one phase and the touches it applies to; the phase holds for the whole list.
class EventTouch : public Event {
public:
    enum class EventCode { Began, Moved, Ended, Cancelled };

    // Starts as Began with no touches, to be filled in through the setters.
    EventTouch() : Event(Type::Touch) {}
    EventTouch(EventCode code, std::vector<Touch*> touches);

    EventCode getEventCode() const { return code_; }
    void setEventCode(EventCode code) { code_ = code; }
    // Not owned.
    const std::vector<Touch*>& getTouches() const { return touches_; }
    // Replaces the whole list; the touches must stay alive while the event is in use.
    void setTouches(std::vector<Touch*> touches) { touches_ = std::move(touches); }

private:
    EventCode code_ = EventCode::Began;
    std::vector<Touch*> touches_;
};

}  // namespace eng
