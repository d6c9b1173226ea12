/*
 * Converts sizes, angles and points between a level node and the world in two ways. The scale pair
 * and the global/local angle pair walk the ancestors and multiply or add their own values, leaving
 * out the node itself and the scene. The world/node angle pair and the unit point go through the
 * node's full transform instead, so the node's own rotation and scale count there.
 */
#include "game/levels/LHNodeTransform.h"

#include <cmath>

#include "engine/scene/Node.h"
#include "game/levels/LHScene.h"
#include "game/levels/LHUtils.h"

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;

// Starts at the parent and ends at the first level scene, or at the top when there is none; a null
// node runs f zero times, so callers return their input unchanged.
template <class F>
void forEachAncestor(eng::Node* node, F f) {
    for (eng::Node* p = node ? node->getParent() : nullptr; p && !LHScene::isLHScene(p); p = p->getParent()) f(p);
}

// The minus turns clockwise degrees into a y-up vector: 90 gives (0, -1). angleOf negates again,
// bringing it back to 90.
eng::Vec2 direction(float a) { return eng::Vec2(std::cos(-a * kDegToRad), std::sin(-a * kDegToRad)); }

float angleOf(const eng::Vec2& d) { return LHUtils::LHNormalAbsoluteAngleDegrees(-std::atan2(d.y, d.x) * kRadToDeg); }

}  // namespace

eng::Size LHNodeTransform::convertToWorldScale(eng::Node* node, const eng::Size& s) {
    eng::Size out = s;
    forEachAncestor(node, [&](eng::Node* p) {
        out.width *= p->getScaleX();
        out.height *= p->getScaleY();
    });
    return out;
}

eng::Size LHNodeTransform::convertToNodeScale(eng::Node* node, const eng::Size& s) {
    eng::Size out = s;
    forEachAncestor(node, [&](eng::Node* p) {
        out.width /= p->getScaleX();
        out.height /= p->getScaleY();
    });
    return out;
}

float LHNodeTransform::globalAngleFromLocalAngle(eng::Node* node, float a) {
    forEachAncestor(node, [&](eng::Node* p) { a += p->getRotation(); });
    return a;
}

float LHNodeTransform::localAngleFromGlobalAngle(eng::Node* node, float a) {
    forEachAncestor(node, [&](eng::Node* p) { a -= p->getRotation(); });
    return a;
}

float LHNodeTransform::convertToWorldAngle(eng::Node* node, float a) {
    if (!node) return LHUtils::LHNormalAbsoluteAngleDegrees(a);
    // Subtracting the converted origin cancels the translation, leaving only the direction.
    eng::Vec2 d = node->convertToWorldSpace(direction(a)) - node->convertToWorldSpace(eng::Vec2());
    return angleOf(d);
}

float LHNodeTransform::convertToNodeAngle(eng::Node* node, float a) {
    if (!node) return LHUtils::LHNormalAbsoluteAngleDegrees(a);
    eng::Vec2 d = node->convertToNodeSpace(direction(a)) - node->convertToNodeSpace(eng::Vec2());
    return angleOf(d);
}

eng::Vec2 LHNodeTransform::unitForGlobalPosition(eng::Node* node, const eng::Vec2& p) {
    if (!node) return p;
    eng::Vec2 local = node->convertToNodeSpace(p);
    const eng::Size& s = node->getContentSize();
    // Measured from the centre: with width 100, local x 25 gives 0.75. Points outside the content
    // fall outside 0 to 1.
    return eng::Vec2((local.x + s.width * 0.5f) / s.width, (local.y + s.height * 0.5f) / s.height);
}
