// RotateBy turns the target by an angle (degrees, clockwise positive) over a duration;
// RotateTo turns it to an angle the short way round.
#pragma once

#include "engine/actions/ActionInterval.h"

namespace eng {

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float deltaAngle);
    bool init(float duration, float deltaAngle);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateBy* clone() const override;
    RotateBy* reverse() const override;

private:
    float deltaAngle_ = 0.0f;
    float startAngle_ = 0.0f;
};

class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float angle);
    bool init(float duration, float angle);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateTo* clone() const override;

private:
    float endAngle_ = 0.0f;
    float startAngle_ = 0.0f;
    float deltaAngle_ = 0.0f;
};

}  // namespace eng
