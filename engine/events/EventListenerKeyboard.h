// Key presses and releases.
#pragma once

#include <functional>

#include "engine/events/EventKeyboard.h"
#include "engine/events/EventListener.h"

namespace eng {

// Both callbacks share one onEvent_ adapter, which picks between them by the event's pressed
// state.
class EventListenerKeyboard : public EventListener {
public:
    static constexpr const char* kListenerId = "__keyboard";
    using KeyCallback = std::function<void(EventKeyboard::KeyCode, Event*)>;

    static EventListenerKeyboard* create();

    KeyCallback onKeyPressed;
    KeyCallback onKeyReleased;

    // Either callback is enough, because the adapter tests the chosen one before calling it.
    bool checkAvailable() const override { return onKeyPressed || onKeyReleased; }
    EventListenerKeyboard* clone() const override;

    bool init();
    // Leaves onEvent_ empty; init() must run before keyboard events can reach the callbacks.
    EventListenerKeyboard() : EventListener(Type::Keyboard, kListenerId) {}
};

}  // namespace eng
