#include "engine/actions/ActionManager.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/scene/Node.h"

namespace eng {

namespace {

// The running actions of one target. Slots of removed actions become null while the
// manager is stepping and are compacted afterwards, so indices stay valid in a step.
struct Element {
    Node* target = nullptr;
    std::vector<Action*> actions;
    bool paused = false;
    bool removed = false;  // all actions gone; erased at the next compaction
};

}  // namespace

struct ActionManager::Impl {
    std::vector<std::unique_ptr<Element>> elements;  // in order of first action
    std::unordered_map<const Node*, Element*> byTarget;
    bool updating = false;
    bool dirty = false;  // empty slots or removed elements wait for compact()
    // Actions taken out while stepping; released once the frame's stepping is over, since
    // one of them may be the action whose step is still on the stack.
    std::vector<Action*> pendingRelease;

    Element* find(const Node* target) const {
        auto it = byTarget.find(target);
        return it == byTarget.end() ? nullptr : it->second;
    }

    void discard(Action* action) {
        if (updating) {
            pendingRelease.push_back(action);
        } else {
            action->release();
        }
    }

    // Stops the action in slot i and empties the slot (or erases it outside stepping).
    void removeAt(Element* e, size_t i) {
        Action* action = e->actions[i];
        if (updating) {
            e->actions[i] = nullptr;
            dirty = true;
        } else {
            e->actions.erase(e->actions.begin() + static_cast<std::ptrdiff_t>(i));
            if (e->actions.empty()) eraseElement(e);
        }
        // stop() may add or remove actions of the same target, so it runs last.
        action->stop();
        discard(action);
    }

    // Outside stepping the element leaves the lookup at once and the list at the next
    // compaction (erasing from the middle of a long list on every removal is quadratic).
    void eraseElement(Element* e) {
        auto it = byTarget.find(e->target);
        if (it != byTarget.end() && it->second == e) byTarget.erase(it);
        e->removed = true;
        dirty = true;
    }

    void compact() {
        if (!dirty) return;
        dirty = false;
        for (auto& e : elements) {
            auto& a = e->actions;
            a.erase(std::remove(a.begin(), a.end(), nullptr), a.end());
            if (a.empty()) e->removed = true;
            if (e->removed) {
                auto it = byTarget.find(e->target);
                if (it != byTarget.end() && it->second == e.get()) byTarget.erase(it);
            }
        }
        elements.erase(std::remove_if(elements.begin(), elements.end(),
                                      [](const std::unique_ptr<Element>& p) { return p->removed; }),
                       elements.end());
    }
};

ActionManager::ActionManager() : impl_(new Impl) {}

ActionManager::~ActionManager() {
    // Targets may already be gone, so actions are released without stop().
    for (auto& e : impl_->elements) {
        for (Action* a : e->actions) {
            if (a) a->release();
        }
    }
    for (Action* a : impl_->pendingRelease) a->release();
    delete impl_;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    assert(action && target);
    if (!action || !target) return;
    Element* e = impl_->find(target);
    if (!e) {
        auto owned = std::make_unique<Element>();
        e = owned.get();
        e->target = target;
        e->paused = paused;
        impl_->elements.push_back(std::move(owned));
        impl_->byTarget[target] = e;
    } else if (e->removed) {
        // Emptied earlier in this frame; it lives on with the new action.
        e->removed = false;
        e->paused = paused;
    }
    assert(std::find(e->actions.begin(), e->actions.end(), action) == e->actions.end());
    action->retain();
    e->actions.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAllActions() {
    std::vector<Node*> targets;
    for (auto& e : impl_->elements) {
        if (!e->removed) targets.push_back(e->target);
    }
    for (Node* t : targets) removeAllActionsFromTarget(t);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* e = impl_->find(target);
    if (!e) return;
    // Detach first: a stop() may start or remove actions of the same target. While
    // stepping the slots stay (empty) so that the step loop's indices remain valid.
    std::vector<Action*> actions = e->actions;
    if (impl_->updating) {
        std::fill(e->actions.begin(), e->actions.end(), nullptr);
        e->removed = true;
        impl_->dirty = true;
    } else {
        e->actions.clear();
        impl_->eraseElement(e);
    }
    for (Action* a : actions) {
        if (!a) continue;
        a->stop();
        impl_->discard(a);
    }
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Element* e = impl_->find(action->getOriginalTarget());
    if (!e) return;
    auto it = std::find(e->actions.begin(), e->actions.end(), action);
    if (it != e->actions.end()) impl_->removeAt(e, static_cast<size_t>(it - e->actions.begin()));
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* e = impl_->find(target);
    if (!e || tag == Action::kInvalidTag) return;
    for (size_t i = 0; i < e->actions.size(); ++i) {
        Action* a = e->actions[i];
        if (a && a->getTag() == tag) {
            impl_->removeAt(e, i);
            return;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    Element* e = impl_->find(target);
    if (!e || tag == Action::kInvalidTag) return;
    std::vector<Action*> matches;
    for (Action* a : e->actions) {
        if (a && a->getTag() == tag) matches.push_back(a);
    }
    // A stop() may remove other matches; keep them alive until the loop is done.
    for (Action* a : matches) a->retain();
    for (Action* a : matches) removeAction(a);
    for (Action* a : matches) a->release();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Element* e = impl_->find(target);
    if (!e || tag == Action::kInvalidTag) return nullptr;
    for (Action* a : e->actions) {
        if (a && a->getTag() == tag) return a;
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* e = impl_->find(target);
    if (!e) return 0;
    return static_cast<size_t>(std::count_if(e->actions.begin(), e->actions.end(),
                                             [](Action* a) { return a != nullptr; }));
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* e = impl_->find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* e = impl_->find(target)) e->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    Element* e = impl_->find(target);
    return e && e->paused;
}

void ActionManager::update(float dt) {
    assert(!impl_->updating && "ActionManager::update is not re-entrant");
    if (impl_->updating) return;
    impl_->updating = true;
    // Targets added during this frame start stepping next frame.
    const size_t elementCount = impl_->elements.size();
    for (size_t i = 0; i < elementCount; ++i) {
        Element* e = impl_->elements[i].get();
        if (e->paused || e->removed) continue;
        // A callback may remove the target from its parent; keep it alive until its
        // actions have stepped.
        Node* target = e->target;
        target->retain();
        const size_t actionCount = e->actions.size();
        for (size_t k = 0; k < actionCount && k < e->actions.size(); ++k) {
            Action* action = e->actions[k];
            if (!action) continue;
            action->step(dt);
            if (e->actions.size() > k && e->actions[k] == action && action->isDone()) {
                e->actions[k] = nullptr;
                impl_->dirty = true;
                action->stop();
                impl_->pendingRelease.push_back(action);
            }
            if (e->removed || e->paused) break;
        }
        target->release();  // may destroy the target, which removes its element's actions
    }
    impl_->compact();
    impl_->updating = false;
    std::vector<Action*> released;
    released.swap(impl_->pendingRelease);
    for (Action* a : released) a->release();
}

}  // namespace eng
