// ScaleTo scales the target to a factor (x and y apart or together) over a duration;
// ScaleBy multiplies the target's scale by a factor.
#pragma once

#include "engine/actions/ActionInterval.h"

namespace eng {

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    bool init(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ScaleTo* clone() const override;

protected:
    float endScaleX_ = 1.0f, endScaleY_ = 1.0f;  // ScaleBy: the factors
    float finalScaleX_ = 1.0f, finalScaleY_ = 1.0f;
    float startScaleX_ = 1.0f, startScaleY_ = 1.0f;
    float deltaX_ = 0.0f, deltaY_ = 0.0f;
};

class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    ScaleBy* clone() const override;
    // Null when a factor is 0 (nothing scales back from 0).
    ScaleBy* reverse() const override;
};

}  // namespace eng
