// Eases: wrap an interval action and hand it eased progress (the curves of Easing.h).
// The whole family lives here: every class is the same three lines around one curve.
#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/actions/Easing.h"

namespace eng {

// Base of the family. It inherits step and isDone, so an ease ends by its own elapsed time,
// whatever the inner action's isDone says. A subclass supplies the curve, clone and reverse.
class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;
    // Restarts the inner action as well, so an ease can run again after it has finished.
    void startWithTarget(Node* target) override;
    // Reaches the inner action at most once per start.
    void stop() override;
    void update(float t) override;
    ActionEase* clone() const override = 0;
    // Returns the base type because the reverse is often a different class, such as Out for In.
    ActionEase* reverse() const override = 0;
    // Borrowed pointer: retain it to keep it beyond the ease's life. Null until initWithAction has
    // succeeded.
    ActionInterval* getInnerAction() const { return inner_; }

protected:
    // Returns false for a null action. Meant to run once, before the ease is started, cloned or
    // reversed.
    bool initWithAction(ActionInterval* action);
    // The curve; update hands the inner action ease(t).
    virtual float ease(float t) const = 0;
    // The reversed inner action, or null.
    ActionInterval* reversedInner() const { return inner_->reverse(); }

    // Driven through update alone, so its own elapsed time does not advance with the ease.
    ActionInterval* inner_ = nullptr;  // retained
    // True from startWithTarget until stop; it keeps a repeated stop() from reaching the inner
    // action.
    bool innerRunning_ = false;
};

// Eases with a rate (the power of the curve).
class EaseRateAction : public ActionEase {
public:
    float getRate() const { return rate_; }
    // The curve reads the rate at each update, so a change during a run makes the progress jump at
    // the next one.
    void setRate(float rate) { rate_ = rate; }

protected:
    bool initWithAction(ActionInterval* action, float rate);
    // Replaced by the rate given to create, which has no default there.
    float rate_ = 2.0f;
};

// Eases with a period (elastic).
class EaseElastic : public ActionEase {
public:
    float getPeriod() const { return period_; }
    // Takes effect at the next update; clones and reverses made later carry the new value.
    void setPeriod(float period) { period_ = period; }

protected:
    bool initWithAction(ActionInterval* action, float period);
    // The same constant is the default argument of create, so both defaults stay equal.
    float period_ = Easing::kElasticPeriod;
};

// Declares one parameterless ease; its members are defined in the source file. The body ends in a
// semicolon, so uses need none. A new curve needs a use here, the member definitions, and a
// counterpart for its reverse.
#define ENG_EASE_CLASS(Name)                          \
    class Name : public ActionEase {                  \
    public:                                           \
        static Name* create(ActionInterval* action);  \
        bool init(ActionInterval* action);            \
        Name* clone() const override;                 \
        ActionEase* reverse() const override;         \
                                                      \
    protected:                                        \
        float ease(float t) const override;           \
    };

// Like the macro above, with a rate in create and init. Base must provide initWithAction(action,
// rate), which init calls, and rate_, which the curve reads.
#define ENG_EASE_RATE_CLASS(Name, Base)                          \
    class Name : public Base {                                   \
    public:                                                      \
        static Name* create(ActionInterval* action, float rate); \
        bool init(ActionInterval* action, float rate);           \
        Name* clone() const override;                            \
        ActionEase* reverse() const override;                    \
                                                                 \
    protected:                                                   \
        float ease(float t) const override;                      \
    };

// These three take EaseRateAction as base to get rate_ and its accessors.
ENG_EASE_RATE_CLASS(EaseIn, EaseRateAction)
ENG_EASE_RATE_CLASS(EaseOut, EaseRateAction)
ENG_EASE_RATE_CLASS(EaseInOut, EaseRateAction)

ENG_EASE_CLASS(EaseQuadIn)
ENG_EASE_CLASS(EaseQuadOut)
ENG_EASE_CLASS(EaseQuadInOut)
ENG_EASE_CLASS(EaseCubicIn)
ENG_EASE_CLASS(EaseCubicOut)
ENG_EASE_CLASS(EaseCubicInOut)
ENG_EASE_CLASS(EaseSineIn)
ENG_EASE_CLASS(EaseSineOut)
ENG_EASE_CLASS(EaseSineInOut)
ENG_EASE_CLASS(EaseExponentialIn)
ENG_EASE_CLASS(EaseExponentialOut)
ENG_EASE_CLASS(EaseExponentialInOut)
ENG_EASE_CLASS(EaseBackIn)
ENG_EASE_CLASS(EaseBackOut)
ENG_EASE_CLASS(EaseBackInOut)
ENG_EASE_CLASS(EaseBounceIn)
ENG_EASE_CLASS(EaseBounceOut)
ENG_EASE_CLASS(EaseBounceInOut)

// Elastic eases take the period in the rate's place; it defaults to 0.3.
#define ENG_EASE_ELASTIC_CLASS(Name)                                                         \
    class Name : public EaseElastic {                                                        \
    public:                                                                                  \
        static Name* create(ActionInterval* action, float period = Easing::kElasticPeriod); \
        bool init(ActionInterval* action, float period);                                     \
        Name* clone() const override;                                                        \
        ActionEase* reverse() const override;                                                \
                                                                                             \
    protected:                                                                               \
        float ease(float t) const override;                                                  \
    };

ENG_EASE_ELASTIC_CLASS(EaseElasticIn)
ENG_EASE_ELASTIC_CLASS(EaseElasticOut)
ENG_EASE_ELASTIC_CLASS(EaseElasticInOut)

#undef ENG_EASE_CLASS
#undef ENG_EASE_RATE_CLASS
#undef ENG_EASE_ELASTIC_CLASS

}  // namespace eng
