#include "engine/actions/RepeatForever.h"

namespace eng {

namespace {
// A very short inner action under a huge step would loop for long; a frame this far
// behind drops the rest of its time.
constexpr int kMaxRunsPerStep = 10000;
}  // namespace

RepeatForever* RepeatForever::create(ActionInterval* action) {
    return createAutoreleased<RepeatForever>(action);
}

bool RepeatForever::init(ActionInterval* action) {
    if (!action) return false;
    inner_ = action;
    inner_->retain();
    return initWithDuration(0.0f);
}

RepeatForever::~RepeatForever() {
    if (inner_) inner_->release();
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    innerRunning_ = true;
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (innerRunning_) {
        innerRunning_ = false;
        inner_->stop();
    }
    ActionInterval::stop();
}

void RepeatForever::step(float dt) {
    if (!target_) return;
    inner_->step(dt);
    for (int runs = 0; target_ && inner_->isDone() && runs < kMaxRunsPerStep; ++runs) {
        float over = inner_->getElapsed() - inner_->getDuration();
        innerRunning_ = false;
        inner_->stop();
        if (!target_) return;
        innerRunning_ = true;
        inner_->startWithTarget(target_);
        // A zero-length inner action runs once per frame. Otherwise the new run gets its
        // start at once, even with nothing left over (as a sequence starts its next child).
        if (!target_ || inner_->getDuration() <= 0.0f) return;
        inner_->step(over > 0.0f ? over : 0.0f);
    }
}

RepeatForever* RepeatForever::clone() const { return create(inner_->clone()); }

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? create(r) : nullptr;
}

}  // namespace eng
