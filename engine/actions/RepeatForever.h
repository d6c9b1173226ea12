// Runs an action again and again until stopped. Time left over when a run ends carries
// into the next, so the runs keep their rhythm at any frame rate.
#pragma once

#include "engine/actions/ActionInterval.h"

namespace eng {

class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    bool init(ActionInterval* action);
    ~RepeatForever() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;

    ActionInterval* getInnerAction() const { return inner_; }

private:
    ActionInterval* inner_ = nullptr;  // retained
    bool innerRunning_ = false;
};

}  // namespace eng
