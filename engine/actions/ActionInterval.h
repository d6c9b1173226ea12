// An action that runs over a duration: each step adds dt (seconds) to the elapsed time and
// calls update with the progress elapsed / duration, clamped to [0, 1]. It is done once
// the elapsed time reaches the duration; that last step always calls update(1).
#pragma once

#include "engine/actions/Action.h"

namespace eng {

class ActionInterval : public FiniteTimeAction {
public:
    float getElapsed() const { return static_cast<float>(elapsed_); }
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override { return nullptr; }

protected:
    // A negative duration counts as 0.
    bool initWithDuration(float duration);

    // Double, so that thousands of frame steps add up without drift.
    double elapsed_ = 0.0;
};

}  // namespace eng
