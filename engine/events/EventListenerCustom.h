// Receives the custom events of one name.
#pragma once

#include <functional>
#include <string>

#include "engine/events/EventListener.h"

namespace eng {

class EventCustom;

class EventListenerCustom : public EventListener {
public:
    using Callback = std::function<void(EventCustom*)>;

    static EventListenerCustom* create(const std::string& eventName, const Callback& callback);
    // The dispatcher's key for the custom events of this name.
    static std::string listenerIdFor(const std::string& eventName) { return "custom:" + eventName; }

    const std::string& getEventName() const { return eventName_; }
    bool checkAvailable() const override { return static_cast<bool>(callback_); }
    EventListenerCustom* clone() const override;

    EventListenerCustom(const std::string& eventName, const Callback& callback);
    bool init() { return true; }

private:
    std::string eventName_;
    Callback callback_;
};

}  // namespace eng
