/*
 * Scales time for one retained inner action: step multiplies dt by the factor before passing it
 * on, so 0.1 at speed 0.5 arrives as 0.05, and isDone is the inner action's answer.
 */
#include "engine/actions/Speed.h"

namespace eng {

Speed* Speed::create(ActionInterval* action, float speed) {
    return createAutoreleased<Speed>(action, speed);
}

bool Speed::init(ActionInterval* action, float speed) {
    // Refusing null here lets the other methods use inner_ unchecked.
    if (!action) return false;
    inner_ = action;
    inner_->retain();
    speed_ = speed;
    return true;
}

Speed::~Speed() {
    if (inner_) inner_->release();
}

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    innerRunning_ = true;
    inner_->startWithTarget(target);
}

void Speed::stop() {
    // Stops the inner action once per start, even if stop is called again.
    if (innerRunning_) {
        innerRunning_ = false;
        inner_->stop();
    }
    Action::stop();
}

void Speed::step(float dt) {
    if (target_) inner_->step(dt * speed_);
}

bool Speed::isDone() const { return inner_->isDone(); }

Speed* Speed::clone() const { return create(inner_->clone(), speed_); }

Speed* Speed::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? create(r, speed_) : nullptr;
}

}  // namespace eng
