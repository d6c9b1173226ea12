/*
 * Moves a node by writing start plus a share of the delta, while folding outside changes into the
 * start. MoveTo derives its delta when it starts, then corrects the last write so that it lands on
 * its end position.
 */
#include "engine/actions/MoveBy.h"

#include "engine/scene/Node.h"

namespace eng {

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    return createAutoreleased<MoveBy>(duration, delta);
}

bool MoveBy::init(float duration, const Vec2& delta) {
    delta_ = delta;
    return initWithDuration(duration);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startPosition_ = previousPosition_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (!target_) return;
    Vec2 current = target_->getPosition();
    // Whatever differs from the last write came from elsewhere. With delta 10 from 0, t = 0.5
    // writes 5; if something adds 3, the start becomes 3 and t = 1 writes 13.
    startPosition_ += current - previousPosition_;
    // At t = 1 this is start + delta exactly, whatever the steps were.
    Vec2 next = startPosition_ + delta_ * t;
    target_->setPosition(next);
    previousPosition_ = next;
}

MoveBy* MoveBy::clone() const { return create(duration_, delta_); }
MoveBy* MoveBy::reverse() const { return create(duration_, -delta_); }

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    return createAutoreleased<MoveTo>(duration, position);
}

bool MoveTo::init(float duration, const Vec2& position) {
    endPosition_ = position;
    return MoveBy::init(duration, Vec2());
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    delta_ = endPosition_ - target->getPosition();
    // Kept unshifted, so that the landing can tell how far outside changes have moved
    // startPosition_.
    firstStartPosition_ = startPosition_;
}

void MoveTo::update(float t) {
    MoveBy::update(t);
    if (t != 1.0f || !target_) return;
    // Exactly the end position (plus any outside change), not start + (end - start).
    Vec2 landed = endPosition_ + (startPosition_ - firstStartPosition_);
    target_->setPosition(landed);
    previousPosition_ = landed;
}

MoveTo* MoveTo::clone() const { return create(duration_, endPosition_); }

}  // namespace eng
