/*
 * Turns a dictionary of points into a drawn curve and a list of samples. Each neighbouring pair of
 * points goes through sampleSegment, which draws and appends to linePoints_ in the same pass.
 * Loading reads the shape before the physics, so the list that bodyChainPoints hands out is
 * already filled by then.
 */
#include "game/levels/nodes/LHBezier.h"

#include <cmath>

#include "game/levels/LHArray.h"
#include "game/levels/LHDictionary.h"
#include "game/levels/LHNodeTypeRegistry.h"
#include "game/levels/LHScene.h"
#include "game/levels/LHUtils.h"

LH_REGISTER_NODE_TYPE("LHBezier", LHBezier)

eng::Vec2 LHPointOnCurve(const eng::Vec2& p0, const eng::Vec2& c1, const eng::Vec2& c2, const eng::Vec2& p1, float t) {
    const float u = 1.0f - t;
    const float a = u * u * u, b = 3.0f * t * u * u, c = 3.0f * t * t * u, d = t * t * t;
    return eng::Vec2(a * p0.x + b * c1.x + c * c2.x + d * p1.x, a * p0.y + b * c1.y + c * c2.y + d * p1.y);
}

LHBezier* LHBezier::nodeWithDictionary(LHDictionary* dict, eng::Node* parent) {
    LHBezier* node = new LHBezier();
    return autoreleasedOrNull(node, node->initWithDictionary(dict, parent));
}

bool LHBezier::initWithDictionary(LHDictionary* dict, eng::Node* parent) {
    if (!dict || !eng::DrawNode::init()) return false;
    loadGenericInfoFromDictionary(dict);
    // The segments carry colour and alpha; the node itself stays white and opaque.
    setColor(eng::Color3B(255, 255, 255));
    setOpacity(255);
    setContentSize(eng::Size());
    loadShapeFromDictionary(dict);
    if (parent) parent->addChild(this);
    loadTransformationInfoFromDictionary(dict);
    loadPhysicsFromDictionary(dict->dictForKey("nodePhysics"), sceneOfNode(parent));
    loadChildrenFromDictionary(dict);
    createAnimationsFromDictionary(dict);
    return true;
}

void LHBezier::loadShapeFromDictionary(LHDictionary* dict) {
    clear();
    linePoints_.clear();
    const eng::Color3B c = LHUtils::colorFromString(dict->stringForKey("colorOverlay"));
    // Channels of 0 to 255 become fractions: an alpha of 128 gives about 0.5.
    const eng::Color4F colour(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f,
                              dict->floatForKey("alpha") / 255.0f);
    closed_ = dict->boolForKey("closed");
    LHArray* points = dict->arrayForKey("points");
    const size_t count = points ? points->count() : 0;
    if (count < 2) {
        LHUtils::printMessage("\nERROR: Curve \"%s\" has %zu points; it needs two and draws nothing.\n",
                              getName().c_str(), count);
        return;
    }
    for (size_t i = 0; i + 1 < count; ++i) sampleSegment(points->dictAtIndex(i), points->dictAtIndex(i + 1), colour);
    // The closing piece bends by the last point's ctrl2 and the first point's ctrl1, like any
    // other pair.
    if (closed_) sampleSegment(points->dictAtIndex(count - 1), points->dictAtIndex(0), colour);
}

void LHBezier::sampleSegment(LHDictionary* from, LHDictionary* to, const eng::Color4F& colour) {
    if (!from || !to) return;
    // The file's points are y down: sample there, then negate, as the editor drew them.
    const eng::Vec2 p0 = from->pointForKey("mainPt"), p1 = to->pointForKey("mainPt");
    // A missing control point falls back to its own end point. With both missing the curve is a
    // straight line, but the samples bunch towards its ends: t = 0.25 lies only about 0.156 of the
    // way along.
    const eng::Vec2 c1 = from->boolForKey("hasCtrl2") ? from->pointForKey("ctrl2") : p0;
    const eng::Vec2 c2 = to->boolForKey("hasCtrl1") ? to->pointForKey("ctrl1") : p1;
    float t = 0.0f;
    for (int i = 0; i < kSamplesPerSegment; ++i, t += 1.0f / 24.0f) {
        // Adding 1/24 again and again can miss 1 by rounding, so the last sample (i = 24) takes
        // exactly 1 and lands on the end point.
        eng::Vec2 s = LHPointOnCurve(p0, c1, c2, p1, i == kSamplesPerSegment - 1 ? 1.0f : t);
        s.y = -s.y;
        if (!std::isfinite(s.x) || !std::isfinite(s.y)) continue;
        // The list carries over between segments, so a new segment joins on to the one before.
        // Their shared point is stored twice: three points, open, give 50 entries. A skipped
        // sample leaves its neighbours joined directly.
        if (!linePoints_.empty()) drawSegment(linePoints_.back(), s, kLineRadius, colour);
        linePoints_.push_back(s);
    }
}
