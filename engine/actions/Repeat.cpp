/*
 * Splits the progress of the whole repeat into runs of one inner action. Update ends the runs that
 * are due, starting the next after each, then passes the remaining fraction to the current run.
 * The inner action's code may stop the repeat at any call, which clears target_, so it is tested
 * after each one.
 */
#include "engine/actions/Repeat.h"

#include <algorithm>
#include <cmath>

namespace eng {

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    return createAutoreleased<Repeat>(action, times);
}

bool Repeat::init(FiniteTimeAction* action, unsigned int times) {
    if (!action) return false;
    inner_ = action;
    inner_->retain();
    times_ = times;
    return initWithDuration(action->getDuration() * static_cast<float>(times));
}

Repeat::~Repeat() {
    if (inner_) inner_->release();
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    innerRunning_ = false;
    if (times_ == 0) return;
    innerRunning_ = true;
    inner_->startWithTarget(target);
}

void Repeat::stop() {
    if (innerRunning_) {
        innerRunning_ = false;
        inner_->stop();
    }
    ActionInterval::stop();
}

bool Repeat::isDone() const { return completed_ >= times_ || ActionInterval::isDone(); }

void Repeat::update(float t) {
    if (!target_ || completed_ >= times_) return;
    const float runs = t * static_cast<float>(times_);
    unsigned int due = times_;
    // With 3 times, t = 0.5 gives 1.5 runs: one is due and the next gets 0.5. At t = 1 the count
    // is used directly, so rounding cannot lose a run. The lower bound matters because casting a
    // negative float to unsigned is undefined.
    if (t < 1.0f) due = std::min(times_, static_cast<unsigned int>(std::max(0.0f, std::floor(runs))));
    // Finish every run that is over; game code in them may stop this repeat.
    while (completed_ < due) {
        inner_->update(1.0f);
        if (!target_) return;
        // Cleared before the call, so a nested stop does not stop the inner action again.
        innerRunning_ = false;
        inner_->stop();
        if (!target_) return;
        ++completed_;
        if (completed_ < times_) {
            innerRunning_ = true;
            inner_->startWithTarget(target_);
            if (!target_) return;
        }
    }
    if (completed_ >= times_ || inner_->getDuration() <= 0.0f) return;
    inner_->update(runs - static_cast<float>(completed_));
}

Repeat* Repeat::clone() const { return create(inner_->clone(), times_); }

Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = inner_->reverse();
    return r ? create(r, times_) : nullptr;
}

}  // namespace eng
