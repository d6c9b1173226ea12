// LHBezier: a curve of a level ("nodeType" "LHBezier"): cubic Bézier segments through the
// file's points, each sampled 25 times and drawn as thin segments in the curve's colour;
// the samples are also what a chain body follows. Points are in the node's space, y up
// (the file's y down is negated). A curve needs two points; a closed one also runs from
// its last point back to the first.
#pragma once

#include <vector>

#include "engine/nodes/DrawNode.h"
#include "game/levels/LHTransformOverrides.h"

// The cubic Bézier point (1−t)³ p0 + 3t(1−t)² c1 + 3t²(1−t) c2 + t³ p1.
eng::Vec2 LHPointOnCurve(const eng::Vec2& p0, const eng::Vec2& c1, const eng::Vec2& c2, const eng::Vec2& p1, float t);

class LHBezier : public LHTransformOverrides<eng::DrawNode> {
public:
    static constexpr int kSamplesPerSegment = 25;
    static constexpr float kLineRadius = 1.0f;

    static LHBezier* nodeWithDictionary(LHDictionary* dict, eng::Node* parent);

    virtual bool initWithDictionary(LHDictionary* dict, eng::Node* parent);
    virtual void loadShapeFromDictionary(LHDictionary* dict);
    bool isBezier() const override { return true; }
    const char* getNodeTypeName() const override { return "LHBezier"; }

    // A copy of the sampled points, in drawing order.
    std::vector<eng::Vec2> linePoints() const { return linePoints_; }
    bool isClosed() const { return closed_; }
    std::vector<eng::Vec2> bodyChainPoints() const override { return linePoints_; }

protected:
    LHBezier() = default;

private:
    void sampleSegment(LHDictionary* from, LHDictionary* to, const eng::Color4F& colour);

    std::vector<eng::Vec2> linePoints_;
    bool closed_ = false;
};
