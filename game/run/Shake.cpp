/*
 * Draws a fresh random position around a remembered start at each update, and puts the target back
 * on stop. The start is captured when the action gets its target, so one action can be cloned
 * before it runs.
 */
#include "game/run/Shake.h"

#include "engine/base/Random.h"
#include "engine/scene/Node.h"

float fgRangeRand(float min, float max) {
    // Dividing by 2^31, one more than the largest draw, keeps unit below 1; a draw of 2^30 gives
    // 0.5, the middle of the range.
    const double unit = eng::random(0, 0x7fffffff) / 2147483648.0;
    return static_cast<float>(min + unit * (max - min));
}

Shake* Shake::actionWithDuration(float duration, float strengthX, float strengthY) {
    return eng::createAutoreleased<Shake>(duration, strengthX, strengthY);
}

Shake* Shake::actionWithDuration(float duration, float strength) {
    return actionWithDuration(duration, strength, strength);
}

bool Shake::init(float duration, float strengthX, float strengthY) {
    strengthX_ = strengthX;
    strengthY_ = strengthY;
    return initWithDuration(duration);
}

void Shake::startWithTarget(eng::Node* target) {
    eng::ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void Shake::update(float) {
    if (!target_) return;
    // Offsets from start_, not the current position, so jitter never accumulates.
    target_->setPosition(eng::Vec2(fgRangeRand(start_.x - strengthX_, start_.x + strengthX_),
                                   fgRangeRand(start_.y - strengthY_, start_.y + strengthY_)));
}

void Shake::stop() {
    if (target_) target_->setPosition(start_);
    eng::ActionInterval::stop();
}

Shake* Shake::clone() const { return actionWithDuration(duration_, strengthX_, strengthY_); }

Shake* Shake::reverse() const { return clone(); }
