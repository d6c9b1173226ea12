// Touches one at a time: onTouchBegan returning true claims the touch, and only the
// claiming listener receives its moved/ended/cancelled. With swallowing on, a claimed
// touch goes to no listener after this one.
#pragma once

#include <functional>
#include <vector>

#include "engine/events/EventListener.h"

namespace eng {

class Touch;

class EventListenerTouchOneByOne : public EventListener {
public:
    static constexpr const char* kListenerId = "__touch_one_by_one";

    static EventListenerTouchOneByOne* create();

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { swallowTouches_ = swallow; }
    bool isSwallowTouches() const { return swallowTouches_; }
    bool hasClaimed(int touchId) const;

    bool checkAvailable() const override { return static_cast<bool>(onTouchBegan); }
    EventListenerTouchOneByOne* clone() const override;

    bool init() { return true; }
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne, kListenerId) {}

private:
    friend class EventDispatcher;

    bool swallowTouches_ = false;
    std::vector<int> claimedTouches_;
};

}  // namespace eng
