// ProgressTo moves a progress timer's percentage from its value at the start to a target
// over a duration. A target that is not a progress timer is left alone.
#pragma once

#include "engine/actions/ActionInterval.h"

namespace eng {

class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percent);
    bool init(float duration, float percent);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ProgressTo* clone() const override;

protected:
    float to_ = 0.0f;
    float from_ = 0.0f;
};

}  // namespace eng
