// BezierBy moves the target along a cubic Bézier curve whose control points and end are
// relative to the start position; BezierTo takes them in the parent's space. Both stack
// like moves.
#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/base/Geometry.h"

namespace eng {

struct BezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint1;
    Vec2 controlPoint2;
};

class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float duration, const BezierConfig& config);
    bool init(float duration, const BezierConfig& config);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    BezierBy* clone() const override;
    // The same curve run backwards.
    BezierBy* reverse() const override;

    // The cubic Bézier of (a, b, c, d) at t.
    static float bezierAt(float a, float b, float c, float d, float t);

protected:
    BezierConfig config_;  // relative to the start while running
    Vec2 startPosition_;
    Vec2 previousPosition_;
};

class BezierTo : public BezierBy {
public:
    static BezierTo* create(float duration, const BezierConfig& config);
    bool init(float duration, const BezierConfig& config);
    void startWithTarget(Node* target) override;
    BezierTo* clone() const override;
    BezierTo* reverse() const override { return nullptr; }

private:
    BezierConfig toConfig_;
};

}  // namespace eng
