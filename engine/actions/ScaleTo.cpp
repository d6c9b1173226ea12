/*
 * Scales a node linearly on each axis from the scale it has at the start. ScaleBy shares init and
 * update with ScaleTo and differs in its start, where it turns factors into final scales.
 */
#include "engine/actions/ScaleTo.h"

#include "engine/scene/Node.h"

namespace eng {

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return createAutoreleased<ScaleTo>(duration, scaleX, scaleY);
}

bool ScaleTo::init(float duration, float scaleX, float scaleY) {
    endScaleX_ = scaleX;
    endScaleY_ = scaleY;
    return initWithDuration(duration);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startScaleX_ = target->getScaleX();
    startScaleY_ = target->getScaleY();
    // The final scale is kept apart from endScale*_, which ScaleBy needs unchanged as factors for
    // later starts, clones and reverses.
    finalScaleX_ = endScaleX_;
    finalScaleY_ = endScaleY_;
    deltaX_ = endScaleX_ - startScaleX_;
    deltaY_ = endScaleY_ - startScaleY_;
}

void ScaleTo::update(float t) {
    if (!target_) return;
    if (t == 1.0f) {
        // The end value itself: start + (end - start) may differ from it by rounding.
        target_->setScale(finalScaleX_, finalScaleY_);
        return;
    }
    target_->setScale(startScaleX_ + deltaX_ * t, startScaleY_ + deltaY_ * t);
}

ScaleTo* ScaleTo::clone() const { return create(duration_, endScaleX_, endScaleY_); }

ScaleBy* ScaleBy::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
    return createAutoreleased<ScaleBy>(duration, scaleX, scaleY);
}

void ScaleBy::startWithTarget(Node* target) {
    // Must run first, as it stores the start scale; the final and delta values it sets are
    // replaced below.
    ScaleTo::startWithTarget(target);
    // endScale*_ holds the factors here.
    finalScaleX_ = startScaleX_ * endScaleX_;
    finalScaleY_ = startScaleY_ * endScaleY_;
    // With start scale 2 and factor 3, the final scale is 6 and the delta 4, so t = 0.5 writes 4.
    deltaX_ = finalScaleX_ - startScaleX_;
    deltaY_ = finalScaleY_ - startScaleY_;
}

ScaleBy* ScaleBy::clone() const { return create(duration_, endScaleX_, endScaleY_); }

ScaleBy* ScaleBy::reverse() const {
    if (endScaleX_ == 0.0f || endScaleY_ == 0.0f) return nullptr;
    // A factor of 4 reverses to 0.25, which multiplies the scale reached back to where it began.
    return create(duration_, 1.0f / endScaleX_, 1.0f / endScaleY_);
}

}  // namespace eng
