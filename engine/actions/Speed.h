// Runs an action at a speed factor: each step hands the inner action dt × speed. The
// factor may change while it runs (a slow-motion effect).
#pragma once

#include "engine/actions/ActionInterval.h"

namespace eng {

class Speed : public Action {
public:
    static Speed* create(ActionInterval* action, float speed);
    bool init(ActionInterval* action, float speed);
    ~Speed() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;
    Speed* clone() const override;
    Speed* reverse() const override;

    float getSpeed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed; }
    ActionInterval* getInnerAction() const { return inner_; }

private:
    ActionInterval* inner_ = nullptr;  // retained
    float speed_ = 1.0f;
    bool innerRunning_ = false;
};

}  // namespace eng
