/*
 * Builds listeners for one custom event name, with an adapter that casts the generic event and
 * forwards it to the stored callback.
 */
#include "engine/events/EventListenerCustom.h"

#include "engine/events/EventCustom.h"

namespace eng {

EventListenerCustom::EventListenerCustom(const std::string& eventName, const Callback& callback)
    : EventListener(Type::Custom, listenerIdFor(eventName)), eventName_(eventName), callback_(callback) {
    // The cast is unchecked, so this listener's id must lead to EventCustom objects only.
    onEvent_ = [this](Event* event) {
        if (callback_) callback_(static_cast<EventCustom*>(event));
    };
}

EventListenerCustom* EventListenerCustom::create(const std::string& eventName, const Callback& callback) {
    auto* listener = new EventListenerCustom(eventName, callback);
    listener->autorelease();
    return listener;
}

// Goes through the constructor so that the copy's adapter captures the copy, not this listener.
EventListenerCustom* EventListenerCustom::clone() const { return create(eventName_, callback_); }

}  // namespace eng
