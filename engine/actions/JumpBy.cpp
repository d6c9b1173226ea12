/*
 * Moves a node along hops by adding a parabola to a straight path. Starting records the position,
 * and each update first shifts that start by whatever else moved the node since the last write.
 * JumpTo reuses all of this and only works out its delta at the start.
 */
#include "engine/actions/JumpBy.h"

#include <cmath>

#include "engine/scene/Node.h"

namespace eng {

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    return createAutoreleased<JumpBy>(duration, delta, height, jumps);
}

bool JumpBy::init(float duration, const Vec2& delta, float height, int jumps) {
    // Zero jumps is accepted: the fraction below is then 0 and the move is straight.
    if (jumps < 0) return false;
    delta_ = delta;
    height_ = height;
    jumps_ = jumps;
    return initWithDuration(duration);
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startPosition_ = previousPosition_ = target->getPosition();
}

void JumpBy::update(float t) {
    if (!target_) return;
    // Each hop is a parabola of the given height over its share of the time.
    float hop = 0.0f;
    if (t != 1.0f) {
        float frac = std::fmod(t * static_cast<float>(jumps_), 1.0f);
        // With height 40 and 2 jumps, t = 0.25 gives frac 0.5 and the peak of 40; t = 0.5 gives
        // frac 0, back on the path.
        hop = height_ * 4.0f * frac * (1.0f - frac);
    }
    Vec2 current = target_->getPosition();
    startPosition_ += current - previousPosition_;
    Vec2 next = startPosition_ + Vec2(delta_.x * t, delta_.y * t + hop);
    target_->setPosition(next);
    previousPosition_ = next;
}

JumpBy* JumpBy::clone() const { return create(duration_, delta_, height_, jumps_); }
JumpBy* JumpBy::reverse() const { return create(duration_, -delta_, height_, jumps_); }

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    return createAutoreleased<JumpTo>(duration, position, height, jumps);
}

bool JumpTo::init(float duration, const Vec2& position, float height, int jumps) {
    endPosition_ = position;
    return JumpBy::init(duration, Vec2(), height, jumps);
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    // Needs the start position that the base call has just stored.
    delta_ = endPosition_ - startPosition_;
}

JumpTo* JumpTo::clone() const { return create(duration_, endPosition_, height_, jumps_); }

}  // namespace eng
