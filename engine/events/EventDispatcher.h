// EventDispatcher: delivers touches, keys and custom events to registered listeners.
// Order for one event: fixed priorities < 0 (lower first), then scene-graph listeners
// with the front-most node first (reverse draw order), then fixed priorities >= 0.
// Adding or removing listeners while an event is being dispatched is safe: additions take
// part from the next event, removals take effect at once.
#pragma once

#include <string>
#include <vector>

#include "engine/events/EventListener.h"

namespace eng {

class EventCustom;
class EventListenerCustom;
class EventTouch;
class Node;

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Retains the listener. A listener can be registered once; clone() it for more nodes.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // fixedPriority < 0: before the scene graph; otherwise after it.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    // Creates and registers a custom listener at fixed priority 1.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeEventListenersForType(EventListener::Type type);
    void removeCustomEventListeners(const std::string& eventName);
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    void resumeEventListenersForTarget(Node* node, bool recursive = false);
    void setPriority(EventListener* listener, int fixedPriority);

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    // While disabled, dispatchEvent delivers nothing (e.g. during scene transitions).
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // Registered listeners (including those added during the current dispatch).
    size_t getListenerCount() const;

private:
    void addListener(EventListener* listener);
    void unregister(EventListener* listener);
    // Listeners of an id able to receive now, in delivery order.
    std::vector<EventListener*> collect(const std::string& listenerId);
    void dispatchTouchEvent(EventTouch* event);
    void finishDispatch();
    template <class Fn>
    void forTargetListeners(Node* node, bool recursive, Fn fn);

    std::vector<EventListener*> listeners_;  // retained
    std::vector<EventListener*> pending_;    // retained; added during a dispatch
    int dispatchDepth_ = 0;
    bool enabled_ = true;
    unsigned long long nextArrival_ = 0;
};

}  // namespace eng
