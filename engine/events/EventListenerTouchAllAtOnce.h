// All current touches of a phase in one call (after the one-by-one listeners, without the
// touches they swallowed).
#pragma once

#include <functional>
#include <vector>

#include "engine/events/EventListener.h"

namespace eng {

class Touch;

class EventListenerTouchAllAtOnce : public EventListener {
public:
    static constexpr const char* kListenerId = "__touch_all_at_once";
    using TouchesCallback = std::function<void(const std::vector<Touch*>&, Event*)>;

    static EventListenerTouchAllAtOnce* create();

    TouchesCallback onTouchesBegan;
    TouchesCallback onTouchesMoved;
    TouchesCallback onTouchesEnded;
    TouchesCallback onTouchesCancelled;

    bool checkAvailable() const override {
        return onTouchesBegan || onTouchesMoved || onTouchesEnded || onTouchesCancelled;
    }
    EventListenerTouchAllAtOnce* clone() const override;

    bool init() { return true; }
    EventListenerTouchAllAtOnce() : EventListener(Type::TouchAllAtOnce, kListenerId) {}
};

}  // namespace eng
