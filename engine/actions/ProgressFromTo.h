// ProgressFromTo moves a progress timer's percentage from one value to another over a
// duration; its reverse runs the other way.
#pragma once

#include "engine/actions/ActionInterval.h"

namespace eng {

class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);
    bool init(float duration, float fromPercentage, float toPercentage);
    void update(float t) override;
    ProgressFromTo* clone() const override;
    ProgressFromTo* reverse() const override;

protected:
    float from_ = 0.0f;
    float to_ = 0.0f;
};

}  // namespace eng
