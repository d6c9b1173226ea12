#include "engine/actions/ActionInterval.h"

#include <algorithm>

namespace eng {

namespace {
// Frame steps of 1/60 s in float may fall short of a duration by rounding alone.
constexpr double kDoneTolerance = 1e-6;
}  // namespace

bool ActionInterval::initWithDuration(float duration) {
    duration_ = std::max(duration, 0.0f);
    elapsed_ = 0.0;
    return true;
}

bool ActionInterval::isDone() const { return elapsed_ + kDoneTolerance >= duration_; }

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0.0;
}

void ActionInterval::step(float dt) {
    elapsed_ += std::max(dt, 0.0f);
    float t = 1.0f;
    if (!isDone()) t = std::clamp(static_cast<float>(elapsed_ / duration_), 0.0f, 1.0f);
    update(t);
}

}  // namespace eng
