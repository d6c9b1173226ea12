/*
 * Moves a node along a cubic curve by adding a curve offset to a start position on each update.
 * BezierBy does all the moving; BezierTo only converts its absolute points to offsets at start and
 * then relies on the same update.
 */
#include "engine/actions/BezierBy.h"

#include "engine/scene/Node.h"

namespace eng {

float BezierBy::bezierAt(float a, float b, float c, float d, float t) {
    float u = 1.0f - t;
    // The four weights sum to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
    return u * u * u * a + 3.0f * t * u * u * b + 3.0f * t * t * u * c + t * t * t * d;
}

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
    return createAutoreleased<BezierBy>(duration, config);
}

bool BezierBy::init(float duration, const BezierConfig& config) {
    config_ = config;
    return initWithDuration(duration);
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startPosition_ = previousPosition_ = target->getPosition();
}

void BezierBy::update(float t) {
    if (!target_) return;
    Vec2 offset = config_.endPosition;
    if (t != 1.0f) {
        offset = {bezierAt(0.0f, config_.controlPoint1.x, config_.controlPoint2.x, config_.endPosition.x, t),
                  bezierAt(0.0f, config_.controlPoint1.y, config_.controlPoint2.y, config_.endPosition.y, t)};
    }
    Vec2 current = target_->getPosition();
    // Whatever else moved the node since the last update shifts the start too: a push of 5 to the
    // right carries the rest of the curve 5 to the right.
    startPosition_ += current - previousPosition_;
    Vec2 next = startPosition_ + offset;
    target_->setPosition(next);
    previousPosition_ = next;
}

BezierBy* BezierBy::clone() const { return create(duration_, config_); }

BezierBy* BezierBy::reverse() const {
    BezierConfig r;
    r.endPosition = -config_.endPosition;
    // Control points swap and are measured from the old end: with end (100, 0), a first control
    // point (20, 50) becomes the second at (-80, 50).
    r.controlPoint1 = config_.controlPoint2 - config_.endPosition;
    r.controlPoint2 = config_.controlPoint1 - config_.endPosition;
    return create(duration_, r);
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    return createAutoreleased<BezierTo>(duration, config);
}

bool BezierTo::init(float duration, const BezierConfig& config) {
    toConfig_ = config;
    return BezierBy::init(duration, config);
}

void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    // Needs the start position the base call has just read. The absolute points stay in toConfig_,
    // so each start, and each clone, converts from the original values.
    config_.controlPoint1 = toConfig_.controlPoint1 - startPosition_;
    config_.controlPoint2 = toConfig_.controlPoint2 - startPosition_;
    config_.endPosition = toConfig_.endPosition - startPosition_;
}

BezierTo* BezierTo::clone() const { return create(duration_, toConfig_); }

}  // namespace eng
