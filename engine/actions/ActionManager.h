// Steps every running action once a frame, targets in the order of their first action,
// each target's actions in the order they were run. Targets are not retained, except while
// their actions step (so a callback may remove and release its own target); a node removes
// its actions when it is cleaned up or destroyed. Adding and removing actions, even of the
// target being stepped, is safe from inside an action's step; actions added during a step
// start stepping in the next frame. Removed actions get stop() at once.
#pragma once

#include <cstddef>

namespace eng {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();

    // Retains the action and starts it on the target.
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    void update(float dt);

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace eng
