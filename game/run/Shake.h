// Shake: jitters its target around where it stood when the action started, uniformly within
// ±strength points on each axis, every step; when it stops the target is back exactly there.
// The run shakes its game world this way when the car crashes (0.3 s, 15 by 15 points).
#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/base/Geometry.h"

// Uniform in [min, max) from the engine's seedable source: min + (0 … 2^31 − 1) / 2^31 × (max − min).
float fgRangeRand(float min, float max);

class Shake : public eng::ActionInterval {
public:
    // Seconds; strengths in points.
    static Shake* actionWithDuration(float duration, float strengthX, float strengthY);
    static Shake* actionWithDuration(float duration, float strength);

    bool init(float duration, float strengthX, float strengthY);
    void startWithTarget(eng::Node* target) override;
    void update(float t) override;
    void stop() override;
    // Both give the same shake again (a shake has no direction to turn round).
    Shake* clone() const override;
    Shake* reverse() const override;

private:
    float strengthX_ = 0;
    float strengthY_ = 0;
    eng::Vec2 start_;
};
