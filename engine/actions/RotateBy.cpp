/*
 * Turns a node by writing start angle plus a share of a delta, so rotation set by others during
 * the run is overwritten. RotateBy is given its delta; RotateTo computes one at each start from
 * the node's current angle.
 */
#include "engine/actions/RotateBy.h"

#include <cmath>

#include "engine/scene/Node.h"

namespace eng {

RotateBy* RotateBy::create(float duration, float deltaAngle) {
    return createAutoreleased<RotateBy>(duration, deltaAngle);
}

bool RotateBy::init(float duration, float deltaAngle) {
    deltaAngle_ = deltaAngle;
    return initWithDuration(duration);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startAngle_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (target_) target_->setRotation(startAngle_ + deltaAngle_ * t);
}

RotateBy* RotateBy::clone() const { return create(duration_, deltaAngle_); }
RotateBy* RotateBy::reverse() const { return create(duration_, -deltaAngle_); }

RotateTo* RotateTo::create(float duration, float angle) {
    return createAutoreleased<RotateTo>(duration, angle);
}

bool RotateTo::init(float duration, float angle) {
    endAngle_ = angle;
    return initWithDuration(duration);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Work from the start angle folded into (-360, 360) and turn at most half a turn.
    startAngle_ = std::fmod(target->getRotation(), 360.0f);
    // Both folded angles lie in (-360, 360), so their difference is folded once more.
    deltaAngle_ = std::fmod(std::fmod(endAngle_, 360.0f) - startAngle_, 360.0f);
    // From 350 to 10 the difference is -340, which becomes 20, so the node ends at 370, the same
    // direction as 10. A difference of exactly 180 or -180 is kept as it is.
    if (deltaAngle_ > 180.0f) deltaAngle_ -= 360.0f;
    if (deltaAngle_ < -180.0f) deltaAngle_ += 360.0f;
}

void RotateTo::update(float t) {
    if (target_) target_->setRotation(startAngle_ + deltaAngle_ * t);
}

// Passes the end angle, not the delta, so the copy finds its own short way when it starts.
RotateTo* RotateTo::clone() const { return create(duration_, endAngle_); }

}  // namespace eng
