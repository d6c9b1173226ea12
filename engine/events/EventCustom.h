// A named event with an optional pointer for the listeners; the pointer is not owned.
#pragma once

#include <string>

#include "engine/events/Event.h"

namespace eng {

class EventCustom : public Event {
public:
    explicit EventCustom(std::string eventName) : Event(Type::Custom), eventName_(std::move(eventName)) {}

    const std::string& getEventName() const { return eventName_; }
    void* getUserData() const { return userData_; }
    void setUserData(void* data) { userData_ = data; }

private:
    std::string eventName_;
    void* userData_ = nullptr;
};

}  // namespace eng
