// Base of the listeners the event dispatcher calls. A listener is either bound to a node
// (scene-graph priority: front-most node first; paused while the node is not running,
// removed when the node dies) or has a fixed priority (< 0 before the scene-graph ones,
// otherwise after them; lower first). The dispatcher retains registered listeners.
#pragma once

#include <functional>
#include <string>

#include "engine/base/Ref.h"

namespace eng {

class Event;
class Node;

class EventListener : public Ref {
public:
    enum class Type { TouchOneByOne, TouchAllAtOnce, Keyboard, Custom };

    // Whether the listener has the callbacks it needs to be registered.
    virtual bool checkAvailable() const = 0;
    // An unregistered copy with the same callbacks (to bind to another node).
    virtual EventListener* clone() const = 0;

    Type getType() const { return type_; }
    const std::string& getListenerId() const { return listenerId_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    bool isPaused() const { return paused_; }
    bool isRegistered() const { return registered_; }
    Node* getSceneGraphPriority() const { return node_; }
    int getFixedPriority() const { return fixedPriority_; }

protected:
    EventListener(Type type, std::string listenerId) : type_(type), listenerId_(std::move(listenerId)) {}
    // Delivery for the types that need no special handling (keyboard, custom).
    std::function<void(Event*)> onEvent_;

private:
    friend class EventDispatcher;

    Type type_;
    std::string listenerId_;
    bool enabled_ = true;
    bool paused_ = false;
    bool registered_ = false;
    Node* node_ = nullptr;  // not retained: the node removes its listeners when it dies
    int fixedPriority_ = 0;
    unsigned long long arrival_ = 0;
};

}  // namespace eng
