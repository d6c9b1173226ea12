/*
 * Delivers events to registered listeners in a fixed order: negative priorities, then scene-graph
 * listeners from front to back, then the remaining priorities. An event enters at dispatchEvent,
 * collect builds the ordered call list for its listener id, and the callbacks run synchronously
 * from that list. Callbacks may add or remove listeners, so dispatchDepth_ defers changes to the
 * lists: new entries wait in pending_, removals only clear registered_, and finishDispatch settles
 * both when the outermost dispatch ends. Each list entry holds one reference, which keeps
 * collected pointers valid until then.
 */
#include "engine/events/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/base/Log.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/events/EventListenerTouchAllAtOnce.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/EventTouch.h"
#include "engine/events/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace eng {

namespace {

// Assigns draw-order numbers (children with z < 0, the node, the other children) to the
// nodes of interest under root.
void numberInDrawOrder(Node* node, const std::unordered_set<const Node*>& wanted,
                       std::unordered_map<const Node*, long>& order, long& counter) {
    // The loops below split the children at the first z >= 0, so they rely on ascending z order.
    node->sortAllChildren();
    const std::vector<Node*>& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        numberInDrawOrder(children[i], wanted, order, counter);
    // For a root with one child at z -1 and one at z 0, the first child gets 0, the root 1 and the
    // second child 2. Nodes without listeners advance the counter too but are not stored.
    if (wanted.count(node)) order[node] = counter;
    ++counter;
    for (; i < children.size(); ++i) numberInDrawOrder(children[i], wanted, order, counter);
}

// Tested when the call list is built and again right before each call, because a callback in
// between may have removed, disabled or paused the listener or stopped its node. Fixed-priority
// listeners have no node, so only the flags count for them.
bool canReceive(const EventListener* listener) {
    if (!listener->isRegistered() || !listener->isEnabled() || listener->isPaused()) return false;
    const Node* node = listener->getSceneGraphPriority();
    return !node || node->isRunning();
}

}  // namespace

EventDispatcher::EventDispatcher() = default;

// Gives back the one reference held per entry. The flag is cleared first, so a listener that is
// still retained elsewhere can be added to a dispatcher again.
EventDispatcher::~EventDispatcher() {
    for (EventListener* l : listeners_) {
        l->registered_ = false;
        l->release();
    }
    for (EventListener* l : pending_) {
        l->registered_ = false;
        l->release();
    }
}

// Shared tail of both add methods, which have already checked the listener and set its node and
// priority.
void EventDispatcher::addListener(EventListener* listener) {
    // Removed earlier in this dispatch, it is still in a list and retained: it only comes
    // back (a second entry would deliver every event to it twice).
    const bool held = dispatchDepth_ > 0 &&
                      (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end() ||
                       std::find(pending_.begin(), pending_.end(), listener) != pending_.end());
    listener->registered_ = true;
    listener->paused_ = false;
    // Breaks ties between equal priorities and between listeners on one node. A listener that is
    // added again gets a new number and so moves behind its peers.
    listener->arrival_ = ++nextArrival_;
    // The entry still owns the reference from the earlier add, and a second retain would never be
    // matched by a release.
    if (held) return;
    listener->retain();
    // Since collect reads only listeners_, a parked listener receives nothing until the outermost
    // dispatch has ended, not even from nested dispatches.
    if (dispatchDepth_ > 0)
        pending_.push_back(listener);
    else
        listeners_.push_back(listener);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) return;
    if (listener->registered_ || !listener->checkAvailable()) {
        log("EventDispatcher: listener %s not added (already registered or without callbacks)",
            listener->getListenerId().c_str());
        return;
    }
    // collect walks up the parents from this node on later dispatches, so the node must stay alive
    // while the listener is registered.
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    addListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    if (!listener) return;
    if (listener->registered_ || !listener->checkAvailable()) {
        log("EventDispatcher: listener %s not added (already registered or without callbacks)",
            listener->getListenerId().c_str());
        return;
    }
    listener->node_ = nullptr;
    listener->fixedPriority_ = fixedPriority;
    addListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             const std::function<void(EventCustom*)>& callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    // Priority 1 places the callback after the scene-graph listeners and after fixed priorities of
    // 0.
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::unregister(EventListener* listener) {
    if (!listener->registered_) return;
    listener->registered_ = false;
    if (dispatchDepth_ > 0) return;  // erased and released when the outermost dispatch ends
    auto drop = [listener](std::vector<EventListener*>& list) {
        auto it = std::find(list.begin(), list.end(), listener);
        if (it == list.end()) return false;
        list.erase(it);
        return true;
    };
    // The reference is released once, and only if an entry was really erased. The listener may be
    // destroyed here, so callers must not touch it afterwards unless they hold their own
    // reference.
    if (drop(listeners_) || drop(pending_)) listener->release();
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener) return;
    // Only act on listeners this dispatcher holds.
    bool ours = std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end() ||
                std::find(pending_.begin(), pending_.end(), listener) != pending_.end();
    // The search compares pointers only, so a listener registered with another dispatcher is left
    // untouched.
    if (ours) unregister(listener);
}

// Matches are gathered before fn runs, because outside a dispatch unregister erases from these
// same lists and would invalidate the iterators of a direct loop. Entries that are removed but not
// yet erased are skipped. The child list is copied so that the walk does not iterate over the
// node's live vector.
template <class Fn>
void EventDispatcher::forTargetListeners(Node* node, bool recursive, Fn fn) {
    if (!node) return;
    std::vector<EventListener*> hits;
    for (EventListener* l : listeners_)
        if (l->registered_ && l->node_ == node) hits.push_back(l);
    for (EventListener* l : pending_)
        if (l->registered_ && l->node_ == node) hits.push_back(l);
    for (EventListener* l : hits) fn(l);
    if (recursive)
        for (Node* child : std::vector<Node*>(node->getChildren())) forTargetListeners(child, true, fn);
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    forTargetListeners(node, recursive, [this](EventListener* l) { unregister(l); });
}

// Affects only listeners registered at this moment. One added to the node later starts unpaused,
// because addListener resets the flag.
void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    forTargetListeners(node, recursive, [](EventListener* l) { l->paused_ = true; });
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
    forTargetListeners(node, recursive, [](EventListener* l) { l->paused_ = false; });
}

void EventDispatcher::removeEventListenersForType(EventListener::Type type) {
    std::vector<EventListener*> hits;
    for (EventListener* l : listeners_)
        if (l->registered_ && l->type_ == type) hits.push_back(l);
    for (EventListener* l : pending_)
        if (l->registered_ && l->type_ == type) hits.push_back(l);
    for (EventListener* l : hits) unregister(l);
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    // This is the same id that dispatchEvent derives from the event's name, so exactly the
    // listeners that such an event would look up are removed.
    const std::string id = EventListenerCustom::listenerIdFor(eventName);
    std::vector<EventListener*> hits;
    for (EventListener* l : listeners_)
        if (l->registered_ && l->listenerId_ == id) hits.push_back(l);
    for (EventListener* l : pending_)
        if (l->registered_ && l->listenerId_ == id) hits.push_back(l);
    for (EventListener* l : hits) unregister(l);
}

void EventDispatcher::removeAllEventListeners() {
    // A copy is needed because unregister may erase from both lists. Entries already removed in
    // this dispatch are passed over by its registered_ check.
    std::vector<EventListener*> hits(listeners_);
    hits.insert(hits.end(), pending_.begin(), pending_.end());
    for (EventListener* l : hits) unregister(l);
}

// No list has to be reordered, since collect sorts anew for each dispatch; a call list already
// built keeps its order. Scene-graph listeners are ignored, as their place comes from the draw
// order.
void EventDispatcher::setPriority(EventListener* listener, int fixedPriority) {
    if (!listener || !listener->registered_ || listener->node_) return;
    listener->fixedPriority_ = fixedPriority;
}

// Includes pending listeners and leaves out removed ones awaiting erasure, so the count reflects
// changes made during a dispatch at once.
size_t EventDispatcher::getListenerCount() const {
    size_t count = 0;
    for (const EventListener* l : listeners_) count += l->registered_ ? 1 : 0;
    for (const EventListener* l : pending_) count += l->registered_ ? 1 : 0;
    return count;
}

// Returns a snapshot that stays iterable while callbacks change the lists. Priorities -5, 0 and 3
// plus one scene-graph listener come out as -5, scene graph, 0, 3, because 0 belongs to the last
// group.
std::vector<EventListener*> EventDispatcher::collect(const std::string& listenerId) {
    std::vector<EventListener*> fixedBefore, sceneGraph, fixedAfter;
    for (EventListener* l : listeners_) {
        if (l->listenerId_ != listenerId || !canReceive(l)) continue;
        if (l->node_)
            sceneGraph.push_back(l);
        else if (l->fixedPriority_ < 0)
            fixedBefore.push_back(l);
        else
            fixedAfter.push_back(l);
    }
    // Arrival numbers differ between listeners, so this order has no ties and the unstable
    // std::sort still gives a repeatable result.
    auto byPriority = [](const EventListener* a, const EventListener* b) {
        if (a->fixedPriority_ != b->fixedPriority_) return a->fixedPriority_ < b->fixedPriority_;
        return a->arrival_ < b->arrival_;
    };
    std::sort(fixedBefore.begin(), fixedBefore.end(), byPriority);
    std::sort(fixedAfter.begin(), fixedAfter.end(), byPriority);

    if (!sceneGraph.empty()) {
        // Number the nodes in draw order, the running scene's tree first, then any other
        // tree a running listener node lives in.
        std::unordered_set<const Node*> wanted;
        std::vector<Node*> roots;
        if (Scene* running = Director::getInstance()->getRunningScene()) roots.push_back(running);
        for (EventListener* l : sceneGraph) {
            wanted.insert(l->node_);
            // Climbing to the topmost parent finds trees outside the running scene; the search
            // below keeps each root from being numbered twice.
            Node* root = l->node_;
            while (root->getParent()) root = root->getParent();
            if (std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
        }
        std::unordered_map<const Node*, long> order;
        // One counter runs through all the roots, so nodes in different trees never share a
        // number.
        long counter = 0;
        for (Node* root : roots) numberInDrawOrder(root, wanted, order, counter);
        std::stable_sort(sceneGraph.begin(), sceneGraph.end(), [&order](const EventListener* a, const EventListener* b) {
            long oa = order[a->node_], ob = order[b->node_];
            if (oa != ob) return oa > ob;  // front-most first
            return a->arrival_ < b->arrival_;
        });
    }

    std::vector<EventListener*> result;
    result.reserve(fixedBefore.size() + sceneGraph.size() + fixedAfter.size());
    result.insert(result.end(), fixedBefore.begin(), fixedBefore.end());
    result.insert(result.end(), sceneGraph.begin(), sceneGraph.end());
    result.insert(result.end(), fixedAfter.begin(), fixedAfter.end());
    return result;
}

// While the dispatcher is disabled, events are dropped, not queued. The type tag selects the
// static casts below, so an event must really be of the class its type announces.
void EventDispatcher::dispatchEvent(Event* event) {
    if (!enabled_ || !event) return;
    // Raised before any listener is collected, so that removals made by callbacks leave the
    // entries and their references in place. Every path from here has to reach finishDispatch, or
    // the deferred changes would never be applied.
    ++dispatchDepth_;
    if (event->getType() == Event::Type::Touch) {
        dispatchTouchEvent(static_cast<EventTouch*>(event));
    } else {
        std::string id;
        if (event->getType() == Event::Type::Keyboard)
            id = "__keyboard";
        else
            id = EventListenerCustom::listenerIdFor(static_cast<EventCustom*>(event)->getEventName());
        for (EventListener* l : collect(id)) {
            if (!canReceive(l)) continue;  // removed or paused by an earlier listener
            event->setCurrentTarget(l->node_);
            if (l->onEvent_) l->onEvent_(event);
            if (event->isStopped()) break;
        }
    }
    finishDispatch();
}

// Works in two phases: one-by-one listeners see each touch separately and may claim and swallow
// it, then all-at-once listeners get the touches left over as a group. If a one-by-one listener
// swallows touch 1 of touches 1 and 2, the second phase receives only touch 2.
void EventDispatcher::dispatchTouchEvent(EventTouch* event) {
    using Code = EventTouch::EventCode;
    const Code code = event->getEventCode();
    std::vector<Touch*> remaining = event->getTouches();

    std::vector<EventListener*> oneByOne = collect(EventListenerTouchOneByOne::kListenerId);
    if (code == Code::Began) {
        // A new touch with an old id (an end we never saw) drops the stale claims.
        for (EventListener* l : listeners_) {
            if (l->type_ != EventListener::Type::TouchOneByOne) continue;
            auto& claimed = static_cast<EventListenerTouchOneByOne*>(l)->claimedTouches_;
            for (Touch* t : event->getTouches())
                claimed.erase(std::remove(claimed.begin(), claimed.end(), t->getID()), claimed.end());
        }
    }
    if (!oneByOne.empty()) {
        for (Touch* touch : event->getTouches()) {
            bool swallowed = false;
            for (EventListener* base : oneByOne) {
                if (!canReceive(base)) continue;
                auto* l = static_cast<EventListenerTouchOneByOne*>(base);
                event->setCurrentTarget(l->node_);
                const int id = touch->getID();
                if (code == Code::Began) {
                    // registered_ is read after the callback, since a listener that removed itself
                    // there must not record a claim or swallow the touch.
                    if (l->onTouchBegan && l->onTouchBegan(touch, event) && l->registered_) {
                        // The claim routes the later phases of this touch here without asking
                        // again. Without swallowing, the loop goes on, so several listeners can
                        // claim the same touch.
                        l->claimedTouches_.push_back(id);
                        swallowed = l->swallowTouches_;
                    }
                } else if (l->hasClaimed(id)) {
                    if (code == Code::Moved) {
                        if (l->onTouchMoved) l->onTouchMoved(touch, event);
                    } else {
                        auto& claimed = l->claimedTouches_;
                        // The claim goes before the callback runs, so an event dispatched from
                        // inside it no longer finds this touch claimed.
                        claimed.erase(std::remove(claimed.begin(), claimed.end(), id), claimed.end());
                        auto& callback = code == Code::Ended ? l->onTouchEnded : l->onTouchCancelled;
                        if (callback) callback(touch, event);
                    }
                    swallowed = l->swallowTouches_;
                }
                if (swallowed || event->isStopped()) break;
            }
            if (swallowed) remaining.erase(std::remove(remaining.begin(), remaining.end(), touch), remaining.end());
            // Returning here also skips the remaining touches and the whole all-at-once phase;
            // dispatchEvent still calls finishDispatch.
            if (event->isStopped()) return;
        }
    }
    if (remaining.empty()) return;

    // Collected only now, so listeners that the first phase removed or paused are already absent.
    for (EventListener* base : collect(EventListenerTouchAllAtOnce::kListenerId)) {
        if (!canReceive(base)) continue;
        auto* l = static_cast<EventListenerTouchAllAtOnce*>(base);
        event->setCurrentTarget(l->node_);
        const EventListenerTouchAllAtOnce::TouchesCallback* callback = nullptr;
        switch (code) {
            case Code::Began: callback = &l->onTouchesBegan; break;
            case Code::Moved: callback = &l->onTouchesMoved; break;
            case Code::Ended: callback = &l->onTouchesEnded; break;
            case Code::Cancelled: callback = &l->onTouchesCancelled; break;
        }
        if (callback && *callback) (*callback)(remaining, event);
        if (event->isStopped()) break;
    }
}

// The event lives on this stack frame and delivery is finished on return, so listeners must not
// keep the event pointer.
void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    EventCustom event(eventName);
    event.setUserData(userData);
    dispatchEvent(&event);
}

void EventDispatcher::finishDispatch() {
    // A nested dispatch stops here, because the outer one is still iterating over pointers whose
    // references these lists hold.
    if (--dispatchDepth_ > 0) return;
    // Drop what was removed during the dispatch, then admit what was added.
    std::vector<EventListener*> dead;
    auto keep = [&dead](std::vector<EventListener*>& list) {
        // A partition keeps the removed pointers intact at the tail, where they can be saved for
        // release; std::remove_if would leave unspecified values there. The survivors keep their
        // relative order.
        auto split = std::stable_partition(list.begin(), list.end(), [](EventListener* l) { return l->registered_; });
        dead.insert(dead.end(), split, list.end());
        list.erase(split, list.end());
    };
    keep(listeners_);
    // Filters out listeners that were both added and removed during the dispatch, so they never
    // enter listeners_.
    keep(pending_);
    listeners_.insert(listeners_.end(), pending_.begin(), pending_.end());
    pending_.clear();
    // Releasing comes last, when both lists are consistent again, since it may destroy listeners
    // along with whatever their callbacks captured.
    for (EventListener* l : dead) l->release();
}

}  // namespace eng
