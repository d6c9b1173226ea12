/*
 * Runs an inner interval action along a curve: the inherited step turns elapsed time into linear
 * progress, update bends it through the subclass's ease, and the inner action receives the result.
 * Time is counted in the ease alone; it never calls the inner action's step. Initialisation must
 * succeed before start, clone or reverse, since these use inner_ without a check. Start and stop
 * are passed on, so the inner action gets the same target. The concrete classes differ in their
 * curve, the parameter they carry and what they reverse to.
 */
#include "engine/actions/ActionEase.h"

namespace eng {

// Gives back the reference taken in initWithAction; the inner action is not stopped here.
ActionEase::~ActionEase() {
    // Null when initWithAction was never called or refused its argument.
    if (inner_) inner_->release();
}

bool ActionEase::initWithAction(ActionInterval* action) {
    // Refusing null here leaves inner_ null and makes init report failure.
    if (!action) return false;
    // The ease holds its own reference, so the caller may let go of the action afterwards.
    inner_ = action;
    inner_->retain();
    // The duration is copied once: a 2 s inner action gives a 2 s ease, and a later setDuration on
    // the inner action does not change it.
    return initWithDuration(action->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
    // The base goes first: it sets target_, which update needs, and puts elapsed_ back to 0.
    ActionInterval::startWithTarget(target);
    // Set before the inner start, so that a stop() made during that start still reaches the inner
    // action.
    innerRunning_ = true;
    inner_->startWithTarget(target);
}

// A second stop(), or one without a start, skips the inner action and only clears target_ again.
void ActionEase::stop() {
    if (innerRunning_) {
        // Cleared before the call, so that a stop() re-entered from the inner action does not stop
        // it twice.
        innerRunning_ = false;
        inner_->stop();
    }
    // Comes last because it clears target_; while the inner stop runs, the ease still has its
    // target.
    ActionInterval::stop();
}

// Gets t from ActionInterval::step: 0.5 s into a 2 s ease, t is 0.25 and the inner action gets
// ease(0.25). The result is not clamped, so a curve that overshoots sends the inner action values
// below 0 or above 1.
void ActionEase::update(float t) {
    // target_ is null before the start and after stop(); progress arriving then is dropped.
    if (target_) inner_->update(ease(t));
}

// Hides the one-argument version of the base. The rate is stored as given, without a range check,
// and stays set even if the action is refused.
bool EaseRateAction::initWithAction(ActionInterval* action, float rate) {
    rate_ = rate;
    return ActionEase::initWithAction(action);
}

// The period is kept for ease, clone and reverse; the result tells only whether the action was
// accepted.
bool EaseElastic::initWithAction(ActionInterval* action, float period) {
    period_ = period;
    return ActionEase::initWithAction(action);
}

// Reverses return null when the inner action has no reverse.

EaseQuadIn* EaseQuadIn::create(ActionInterval* action) { return createAutoreleased<EaseQuadIn>(action); }
bool EaseQuadIn::init(ActionInterval* action) { return initWithAction(action); }
// The inner action is cloned too, since it holds the target and other run state, which two eases
// sharing it would overwrite. The copy's duration is read from the cloned inner action.
EaseQuadIn* EaseQuadIn::clone() const { return create(inner_->clone()); }
// Playing backwards needs both the reversed inner action and the mirrored curve. With the usual t
// * t and t * (2 - t), In gives 0.0625 at t = 0.25 and Out gives 0.9375 at t = 0.75; for the
// reversed inner action that is 1 - 0.9375 = 0.0625 of the forward way.
ActionEase* EaseQuadIn::reverse() const {
    ActionInterval* r = reversedInner();
    return r ? EaseQuadOut::create(r) : nullptr;
}
float EaseQuadIn::ease(float t) const { return Easing::quadIn(t); }

EaseQuadOut* EaseQuadOut::create(ActionInterval* action) { return createAutoreleased<EaseQuadOut>(action); }
bool EaseQuadOut::init(ActionInterval* action) { return initWithAction(action); }
EaseQuadOut* EaseQuadOut::clone() const { return create(inner_->clone()); }
// Counterpart of EaseQuadIn::reverse, so reversing twice leads back to an EaseQuadOut, provided
// the inner action can be reversed twice.
ActionEase* EaseQuadOut::reverse() const {
    ActionInterval* r = reversedInner();
    return r ? EaseQuadIn::create(r) : nullptr;
}
float EaseQuadOut::ease(float t) const { return Easing::quadOut(t); }

EaseQuadInOut* EaseQuadInOut::create(ActionInterval* action) { return createAutoreleased<EaseQuadInOut>(action); }
bool EaseQuadInOut::init(ActionInterval* action) { return initWithAction(action); }
EaseQuadInOut* EaseQuadInOut::clone() const { return create(inner_->clone()); }
// An in-out curve is its own mirror, ease(1 - t) = 1 - ease(t), so the class stays the same. With
// the usual quadratic, 0.25 gives 0.125 and 0.75 gives 0.875.
ActionEase* EaseQuadInOut::reverse() const {
    ActionInterval* r = reversedInner();
    return r ? EaseQuadInOut::create(r) : nullptr;
}
float EaseQuadInOut::ease(float t) const { return Easing::quadInOut(t); }

EaseCubicIn* EaseCubicIn::create(ActionInterval* action) { return createAutoreleased<EaseCubicIn>(action); }
bool EaseCubicIn::init(ActionInterval* action) { return initWithAction(action); }
EaseCubicIn* EaseCubicIn::clone() const { return create(inner_->clone()); }
// With the usual cubes, In gives 0.125 halfway and Out gives 0.875; the two add up to 1, which
// makes Out the curve for the way back.
ActionEase* EaseCubicIn::reverse() const {
    ActionInterval* r = reversedInner();
    return r ? EaseCubicOut::create(r) : nullptr;
}
float EaseCubicIn::ease(float t) const { return Easing::cubicIn(t); }

EaseCubicOut* EaseCubicOut::create(ActionInterval* action) { return createAutoreleased<EaseCubicOut>(action); }
bool EaseCubicOut::init(ActionInterval* action) { return initWithAction(action); }
EaseCubicOut* EaseCubicOut::clone() const { return create(inner_->clone()); }
ActionEase* EaseCubicOut::reverse() const {
    ActionInterval* r = reversedInner();
    return r ? EaseCubicIn::create(r) : nullptr;
}
float EaseCubicOut::ease(float t) const { return Easing::cubicOut(t); }

EaseCubicInOut* EaseCubicInOut::create(ActionInterval* action) { return createAutoreleased<EaseCubicInOut>(action); }
bool EaseCubicInOut::init(ActionInterval* action) { return initWithAction(action); }
EaseCubicInOut* EaseCubicInOut::clone() const { return create(inner_->clone()); }
// Symmetric about the midpoint, so only the inner action changes.
ActionEase* EaseCubicInOut::reverse() const {
    ActionInterval* r = reversedInner();
    return r ? EaseCubicInOut::create(r) : nullptr;
}
float EaseCubicInOut::ease(float t) const { return Easing::cubicInOut(t); }

EaseSineIn* EaseSineIn::create(ActionInterval* action) { return createAutoreleased<EaseSineIn>(action); }
bool EaseSineIn::init(ActionInterval* action) { return initWithAction(action); }
EaseSineIn* EaseSineIn::clone() const { return create(inner_->clone()); }
// The sine curves mirror each other because cos(t * pi / 2) equals sin((1 - t) * pi / 2).
ActionEase* EaseSineIn::reverse() const {
    ActionInterval* r = reversedInner();
    return r ? EaseSineOut::create(r) : nullptr;
}
float EaseSineIn::ease(float t) const { return Easing::sineIn(t); }

EaseSineOut* EaseSineOut::create(ActionInterval* action) { return createAutoreleased<EaseSineOut>(action); }
bool EaseSineOut::init(ActionInterval* action) { return initWithAction(action); }
EaseSineOut* EaseSineOut::clone() const { return create(inner_->clone()); }
ActionEase* EaseSineOut::reverse() const {
    ActionInterval* r = reversedInner();
    return r ? EaseSineIn::create(r) : nullptr;
}
float EaseSineOut::ease(float t) const { return Easing::sineOut(t); }

EaseSineInOut* EaseSineInOut::create(ActionInterval* action) { return createAutoreleased<EaseSineInOut>(action); }
bool EaseSineInOut::init(ActionInterval* action) { return initWithAction(action); }
EaseSineInOut* EaseSineInOut::clone() const { return create(inner_->clone()); }
ActionEase* EaseSineInOut::reverse() const {
    ActionInterval* r = reversedInner();
    return r ? EaseSineInOut::create(r) : nullptr;
}
float EaseSineInOut::ease(float t) const { return Easing::sineInOut(t); }

EaseExponentialIn* EaseExponentialIn::create(ActionInterval* action) { return createAutoreleased<EaseExponentialIn>(action); }
bool EaseExponentialIn::init(ActionInterval* action) { return initWithAction(action); }
EaseExponentialIn* EaseExponentialIn::clone() const { return create(inner_->clone()); }
// The pairing has to match EaseExponentialOut::reverse, or a double reverse would end on a
// different curve.
ActionEase* EaseExponentialIn::reverse() const {
    ActionInterval* r = reversedInner();
    return r ? EaseExponentialOut::create(r) : nullptr;
}
float EaseExponentialIn::ease(float t) const { return Easing::exponentialIn(t); }

EaseExponentialOut* EaseExponentialOut::create(ActionInterval* action) { return createAutoreleased<EaseExponentialOut>(action); }
bool EaseExponentialOut::init(ActionInterval* action) { return initWithAction(action); }
EaseExponentialOut* EaseExponentialOut::clone() const { return create(inner_->clone()); }
ActionEase* EaseExponentialOut::reverse() const {
    ActionInterval* r = reversedInner();
    return r ? EaseExponentialIn::create(r) : nullptr;
}
float EaseExponentialOut::ease(float t) const { return Easing::exponentialOut(t); }

EaseExponentialInOut* EaseExponentialInOut::create(ActionInterval* action) { return createAutoreleased<EaseExponentialInOut>(action); }
bool EaseExponentialInOut::init(ActionInterval* action) { return initWithAction(action); }
EaseExponentialInOut* EaseExponentialInOut::clone() const { return create(inner_->clone()); }
ActionEase* EaseExponentialInOut::reverse() const {
    ActionInterval* r = reversedInner();
    return r ? EaseExponentialInOut::create(r) : nullptr;
}
float EaseExponentialInOut::ease(float t) const { return Easing::exponentialInOut(t); }

EaseBackIn* EaseBackIn::create(ActionInterval* action) { return createAutoreleased<EaseBackIn>(action); }
bool EaseBackIn::init(ActionInterval* action) { return initWithAction(action); }
EaseBackIn* EaseBackIn::clone() const { return create(inner_->clone()); }
ActionEase* EaseBackIn::reverse() const {
    ActionInterval* r = reversedInner();
    return r ? EaseBackOut::create(r) : nullptr;
}
// A back curve dips below 0 near the start, and update passes that on, so the inner action has to
// cope with negative progress.
float EaseBackIn::ease(float t) const { return Easing::backIn(t); }

EaseBackOut* EaseBackOut::create(ActionInterval* action) { return createAutoreleased<EaseBackOut>(action); }
bool EaseBackOut::init(ActionInterval* action) { return initWithAction(action); }
EaseBackOut* EaseBackOut::clone() const { return create(inner_->clone()); }
ActionEase* EaseBackOut::reverse() const {
    ActionInterval* r = reversedInner();
    return r ? EaseBackIn::create(r) : nullptr;
}
// Goes past 1 before settling, which carries the inner action beyond its end state for a while.
float EaseBackOut::ease(float t) const { return Easing::backOut(t); }

EaseBackInOut* EaseBackInOut::create(ActionInterval* action) { return createAutoreleased<EaseBackInOut>(action); }
bool EaseBackInOut::init(ActionInterval* action) { return initWithAction(action); }
EaseBackInOut* EaseBackInOut::clone() const { return create(inner_->clone()); }
ActionEase* EaseBackInOut::reverse() const {
    ActionInterval* r = reversedInner();
    return r ? EaseBackInOut::create(r) : nullptr;
}
float EaseBackInOut::ease(float t) const { return Easing::backInOut(t); }

EaseBounceIn* EaseBounceIn::create(ActionInterval* action) { return createAutoreleased<EaseBounceIn>(action); }
bool EaseBounceIn::init(ActionInterval* action) { return initWithAction(action); }
EaseBounceIn* EaseBounceIn::clone() const { return create(inner_->clone()); }
// Bounces at the start have to become bounces at the end when played backwards, hence the Out
// class.
ActionEase* EaseBounceIn::reverse() const {
    ActionInterval* r = reversedInner();
    return r ? EaseBounceOut::create(r) : nullptr;
}
float EaseBounceIn::ease(float t) const { return Easing::bounceIn(t); }

EaseBounceOut* EaseBounceOut::create(ActionInterval* action) { return createAutoreleased<EaseBounceOut>(action); }
bool EaseBounceOut::init(ActionInterval* action) { return initWithAction(action); }
EaseBounceOut* EaseBounceOut::clone() const { return create(inner_->clone()); }
ActionEase* EaseBounceOut::reverse() const {
    ActionInterval* r = reversedInner();
    return r ? EaseBounceIn::create(r) : nullptr;
}
float EaseBounceOut::ease(float t) const { return Easing::bounceOut(t); }

EaseBounceInOut* EaseBounceInOut::create(ActionInterval* action) { return createAutoreleased<EaseBounceInOut>(action); }
bool EaseBounceInOut::init(ActionInterval* action) { return initWithAction(action); }
EaseBounceInOut* EaseBounceInOut::clone() const { return create(inner_->clone()); }
// Bounces at both ends, so the reverse keeps the class.
ActionEase* EaseBounceInOut::reverse() const {
    ActionInterval* r = reversedInner();
    return r ? EaseBounceInOut::create(r) : nullptr;
}
float EaseBounceInOut::ease(float t) const { return Easing::bounceInOut(t); }

EaseIn* EaseIn::create(ActionInterval* action, float rate) { return createAutoreleased<EaseIn>(action, rate); }
// Resolves to the two-argument initWithAction of EaseRateAction, which keeps the rate and then
// wraps the action.
bool EaseIn::init(ActionInterval* action, float rate) { return initWithAction(action, rate); }
// Passes on the current rate_, including a change made through setRate after creation.
EaseIn* EaseIn::clone() const { return create(inner_->clone(), rate_); }
ActionEase* EaseIn::reverse() const {
    ActionInterval* r = reversedInner();
    // Keeps the class and inverts the rate instead of switching to EaseOut: rate 2 becomes 0.5,
    // and a further reverse gives 1 / 0.5 = 2 again.
    return r ? EaseIn::create(r, 1.0f / rate_) : nullptr;
}
float EaseIn::ease(float t) const { return Easing::easeIn(t, rate_); }

EaseOut* EaseOut::create(ActionInterval* action, float rate) { return createAutoreleased<EaseOut>(action, rate); }
bool EaseOut::init(ActionInterval* action, float rate) { return initWithAction(action, rate); }
EaseOut* EaseOut::clone() const { return create(inner_->clone(), rate_); }
ActionEase* EaseOut::reverse() const {
    ActionInterval* r = reversedInner();
    // Inverts the rate as EaseIn does: rate 4 becomes 0.25.
    return r ? EaseOut::create(r, 1.0f / rate_) : nullptr;
}
float EaseOut::ease(float t) const { return Easing::easeOut(t, rate_); }

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) { return createAutoreleased<EaseInOut>(action, rate); }
bool EaseInOut::init(ActionInterval* action, float rate) { return initWithAction(action, rate); }
EaseInOut* EaseInOut::clone() const { return create(inner_->clone(), rate_); }
ActionEase* EaseInOut::reverse() const {
    ActionInterval* r = reversedInner();
    // The rate goes over unchanged, unlike in EaseIn and EaseOut, because the in-out curve serves
    // both directions.
    return r ? EaseInOut::create(r, rate_) : nullptr;
}
float EaseInOut::ease(float t) const { return Easing::easeInOut(t, rate_); }

EaseElasticIn* EaseElasticIn::create(ActionInterval* action, float period) { return createAutoreleased<EaseElasticIn>(action, period); }
bool EaseElasticIn::init(ActionInterval* action, float period) { return initWithAction(action, period); }
// Carries the period along, so that the copy oscillates like the original even after setPeriod.
EaseElasticIn* EaseElasticIn::clone() const { return create(inner_->clone(), period_); }
ActionEase* EaseElasticIn::reverse() const {
    ActionInterval* r = reversedInner();
    // Switches the curve as the Quad pair does and keeps the period: an In with 0.3 reverses to an
    // Out with 0.3.
    return r ? EaseElasticOut::create(r, period_) : nullptr;
}
float EaseElasticIn::ease(float t) const { return Easing::elasticIn(t, period_); }

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period) { return createAutoreleased<EaseElasticOut>(action, period); }
bool EaseElasticOut::init(ActionInterval* action, float period) { return initWithAction(action, period); }
EaseElasticOut* EaseElasticOut::clone() const { return create(inner_->clone(), period_); }
ActionEase* EaseElasticOut::reverse() const {
    ActionInterval* r = reversedInner();
    return r ? EaseElasticIn::create(r, period_) : nullptr;
}
// Elastic curves swing around their end value, so the inner action may see progress above 1 before
// it settles.
float EaseElasticOut::ease(float t) const { return Easing::elasticOut(t, period_); }

EaseElasticInOut* EaseElasticInOut::create(ActionInterval* action, float period) { return createAutoreleased<EaseElasticInOut>(action, period); }
bool EaseElasticInOut::init(ActionInterval* action, float period) { return initWithAction(action, period); }
EaseElasticInOut* EaseElasticInOut::clone() const { return create(inner_->clone(), period_); }
ActionEase* EaseElasticInOut::reverse() const {
    ActionInterval* r = reversedInner();
    // Same class and period; only the inner action is replaced by its reverse.
    return r ? EaseElasticInOut::create(r, period_) : nullptr;
}
// Reads period_ on each call, so a setPeriod during a run takes effect at the next update.
float EaseElasticInOut::ease(float t) const { return Easing::elasticInOut(t, period_); }

}  // namespace eng
