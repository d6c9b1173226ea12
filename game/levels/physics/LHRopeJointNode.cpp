/*
 * Builds a rope as a Box2D distance joint that only limits how far apart its ends can get, and
 * draws it as a textured strip along a catenary. Each visit samples the curve between the ends,
 * thickens it and hands the triangles to a child draw node. Cutting walks the same curve to find
 * the hit, then replaces the joint by a shorter one from node A to a small new body. From then on
 * a set piece_ marks the rope as cut, and visits draw to that body until it fades out or its joint
 * is gone.
 */
#include "game/levels/physics/LHRopeJointNode.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Director.h"
#include "engine/sprites/Texture2D.h"
#include "engine/sprites/TextureCache.h"
#include "game/levels/LHDictionary.h"
#include "game/levels/LHNodeTypeRegistry.h"
#include "game/levels/LHScene.h"
#include "game/levels/LHUtils.h"
#include "game/levels/LHValue.h"
#include "game/levels/nodes/LHDrawNode.h"
#include "game/levels/physics/LHBox2dWorld.h"
#include "game/levels/physics/LHPhysicsValues.h"

LH_REGISTER_JOINT_NODE_TYPE("LHRopeJoint", LHRopeJointNode)

namespace {

// The two anchors and the rope's length, for the catenary's equation.
struct CatenaryContext {
    // x1 must be below x2, since the equation divides by dx, and length must exceed |dy| for its
    // square root to be real.
    double x1, y1, x2, y2, length;
};

double inverseSinh(double x) { return std::log(x + std::sqrt(1.0 + x * x)); }

// sinh(z) / z − √(L² − dy²) / dx: zero at the catenary's z.
double fcat(double z, void* context) {
    const auto* c = static_cast<const CatenaryContext*>(context);
    const double dx = c->x2 - c->x1, dy = c->y2 - c->y1;
    // A catenary of parameter ca satisfies √(L² − dy²) = 2 · ca · sinh(dx / (2 · ca)). Dividing by
    // dx and writing z for dx / (2 · ca) leaves one unknown.
    return std::sinh(z) / z - std::sqrt(c->length * c->length - dy * dy) / dx;
}

// Halves [lower, upper] around a sign change of f until it is within tolerance (at most
// 200 halvings, which a double bracket never needs).
double bisection(double lower, double upper, double tolerance, double (*f)(double, void*), void* context) {
    if (!context) return 0.0;
    double atLower = f(lower, context);
    for (int i = 0; i < 200; ++i) {
        const double mid = (lower + upper) / 2;
        // Written as a negated test so that a NaN bound also ends the loop; the caller then finds
        // a z that is not finite and takes no samples.
        if (!(std::fabs(upper - lower) > std::fabs(tolerance))) return mid;
        const double atMid = f(mid, context);
        if (atMid == 0.0) return mid;
        // atLower always belongs to the current lower, so a negative product means the sign change
        // lies in the lower half.
        if (atMid * atLower < 0.0) {
            upper = mid;
        } else {
            lower = mid;
            atLower = atMid;
        }
    }
    return (lower + upper) / 2;
}

bool finite(const eng::Vec2& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

void LHRopeJointNode::readJointKeys(LHDictionary* dict) {
    thickness_ = LHPhysicsValues::nonNegative(dict->floatForKey("thickness"), 1.0e4f);
    segments_ = dict->intForKey("segments");
    if (segments_ < 0 || segments_ > kMaxSegments) {
        const int safe = segments_ < 0 ? 0 : kMaxSegments;
        LHUtils::printMessage("\nERROR: Rope \"%s\": \"segments\" %d is outside 0 to %d; %d is used.\n",
                              getName().c_str(), segments_, kMaxSegments, safe);
        segments_ = safe;
    }
    canBeCut_ = dict->boolForKey("canBeCut");
    fadeOutDelay_ = LHPhysicsValues::nonNegative(dict->floatForKey("fadeOutDelay"));
    removeAfterCut_ = dict->boolForKey("removeAfterCut");
    shouldDraw_ = dict->boolForKey("shouldDraw");
    if (dict->hasKey("colorOverlay")) {
        eng::Rect c = LHUtils::rectFromString(dict->stringForKey("colorOverlay"));
        color_.r = c.origin.x;
        color_.g = c.origin.y;
        color_.b = c.size.width;
    }
    // The level gives alpha as 0 to 255. color_.a keeps the result as the base of the fade, and
    // only currentAlpha_ changes afterwards.
    color_.a = dict->floatForKey("alpha") / 255.0f;
    currentAlpha_ = color_.a;
    length_ = LHPhysicsValues::nonNegative(dict->floatForKey("length"), 1.0e7f);
    uvRepetitions_ = dict->pointForKey("uvRepetitions");
    if (!finite(uvRepetitions_)) uvRepetitions_ = eng::Vec2();
    // drawNode_ stays null for a rope that is not drawn; drawRopeShape returns at once for it,
    // while the joint and cutting work as usual.
    if (!shouldDraw_) return;
    drawNode_ = LHDrawNode::create();
    drawNode_->setPosition(getAnchorPointInPoints());  // the anchors are relative to it
    addChild(drawNode_);
    const std::string& path = dict->stringForKey("relativeImagePath");
    if (path.empty() || !dict->boolForKey("useTexture")) return;
    // folder: the last folder name of the path, with its "/".
    std::string folder = LHUtils::removeLastPathComponent(path);
    // The trailing "/" is dropped before taking the last component, then put back: "images/ropes/"
    // gives "ropes/".
    if (!folder.empty()) folder = LHUtils::getLastPathComponent(folder.substr(0, folder.size() - 1)) + "/";
    LHScene* scene = sceneOfNode(this);
    std::string suffix = scene ? scene->getCurrentDeviceSuffix() : std::string();
    if (suffix.empty()) suffix = "hd";
    eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage(
        LHUtils::getImagePathWithFilename(LHUtils::getLastPathComponent(path), folder, suffix));
    if (!texture) return;
    eng::Texture2D::TexParams params;
    params.minFilter = params.magFilter = eng::Texture2D::Filter::Nearest;
    // Repeat is needed because v passes 1 when the image is repeated along the rope.
    params.wrapS = params.wrapT = eng::Texture2D::Wrap::Repeat;
    texture->setTexParameters(params);
    drawNode_->setTexture(texture);
}

b2Joint* LHRopeJointNode::createJoint(LHBox2dWorld* world, b2Body* a, b2Body* b, const b2Vec2& anchorA,
                                      const b2Vec2& anchorB) {
    return createRope(world, a, b, anchorA, anchorB, length_);
}

// Serves the whole rope and the piece left by a cut, with the anchors in world metres and the
// length in points. Zero stiffness and damping leave out the spring, so the bodies move freely
// until they are maxLength apart: 320 points allow 10 metres.
b2Joint* LHRopeJointNode::createRope(LHBox2dWorld* world, b2Body* a, b2Body* b, const b2Vec2& anchorA,
                                     const b2Vec2& anchorB, float length) {
    b2DistanceJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.localAnchorA = a->GetLocalPoint(anchorA);
    def.localAnchorB = b->GetLocalPoint(anchorB);
    float maxLength = b2Max(length / LHScene::kPointsPerMeter, b2_linearSlop);
    def.minLength = 0.0f;
    def.maxLength = maxLength;
    def.length = maxLength;
    def.stiffness = 0.0f;
    def.damping = 0.0f;
    def.collideConnected = getCollideConnected();
    return world->CreateJoint(&def);
}

LHRopeJointNode::~LHRopeJointNode() {
    // The piece's joint still standing means its world does too.
    if (piece_ && getJoint() && !isB2WorldDirty()) destroyPiece();
}

// The joint goes first, because Box2D destroys a body's joints along with it. The pointers are
// then cleared, which also ends the cut state that visit tests.
void LHRopeJointNode::destroyPiece() {
    removeJoint();
    if (piece_ && pieceWorld_) pieceWorld_->destroyBodySafely(piece_);
    piece_ = nullptr;
    pieceWorld_ = nullptr;
}

// Removes the rope altogether: joint, draw node and any piece from an earlier cut. Unlike
// cutWithLine it leaves no hanging end and does not notify the scene.
void LHRopeJointNode::cutRope() {
    if (piece_) {
        destroyPiece();
    } else {
        removeJoint();
    }
    if (drawNode_) drawNode_->removeFromParent();
    drawNode_ = nullptr;
    canBeCut_ = false;
}

// Takes a point relative to this node's anchor point, as the rope's anchors are. Returns false
// without a game world node, leaving out untouched, or when the result is not finite.
bool LHRopeJointNode::toWorldMeters(const eng::Vec2& p, b2Vec2& out) const {
    LHScene* scene = sceneOfNode(const_cast<LHRopeJointNode*>(this));
    eng::Node* world = scene ? scene->getGameWorldNode() : nullptr;
    if (!world) return false;
    const eng::Vec2 q = world->convertToNodeSpace(convertToWorldSpaceAR(p)) / LHScene::kPointsPerMeter;
    out.Set(q.x, q.y);
    return std::isfinite(q.x) && std::isfinite(q.y);
}

// The inverse of toWorldMeters; without a game world node the point is only scaled to points.
eng::Vec2 LHRopeJointNode::fromWorldMeters(const b2Vec2& p) const {
    LHScene* scene = sceneOfNode(const_cast<LHRopeJointNode*>(this));
    eng::Node* world = scene ? scene->getGameWorldNode() : nullptr;
    const eng::Vec2 q(p.x * LHScene::kPointsPerMeter, p.y * LHScene::kPointsPerMeter);
    return world ? convertToNodeSpaceAR(world->convertToWorldSpace(q)) : q;
}

// The line is given in the same space as the rope's anchors. A rope can be cut once, and every
// refusal comes before anything is changed, so a false result leaves the rope whole.
bool LHRopeJointNode::cutWithLine(const eng::Vec2& from, const eng::Vec2& to) {
    b2Joint* joint = getJoint();
    if (!canBeCut_ || !joint || piece_ || !getNodeA() || !getNodeB()) return false;
    // The first crossing walking the curve from node A's anchor.
    const eng::Vec2 a = getAnchorA();
    bool flipped = false;
    std::vector<eng::Vec2> curve = ropePointsFromPointA(a, getAnchorB(), length_, segments_, &flipped);
    // The curve comes back ordered by x. Reversing it when A is the right-hand anchor makes the
    // length add up from A, the end that keeps the rope.
    if (flipped) std::reverse(curve.begin(), curve.end());
    float along = 0.0f;
    bool found = false;
    eng::Vec2 cut;
    for (size_t i = 1; i < curve.size() && !found; ++i) {
        if (LHValue* hit = LHUtils::LHLinesIntersection(curve[i - 1], curve[i], from, to)) {
            cut = hit->getPoint();
            // Only the part of this segment before the crossing counts: points at x 0, 30 and 60
            // on a level line, cut at x 45, give 30 + 15 = 45.
            along += (cut - curve[i - 1]).length();
            found = true;
        } else {
            along += (curve[i] - curve[i - 1]).length();
        }
    }
    b2Vec2 at;
    LHBox2dWorld* world = static_cast<LHBox2dWorld*>(joint->GetBodyA()->GetWorld());
    // Box2D cannot create bodies or joints while the world is locked by a step.
    if (!found || !toWorldMeters(cut, at) || world->IsLocked()) return false;
    // Body and anchor are read now because the joint must not be used after removeJoint.
    b2Body* bodyA = joint->GetBodyA();
    const b2Vec2 anchorA = joint->GetAnchorA();
    removeJoint();

    // The piece's free end: a small sensor disc.
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = at;
    def.gravityScale = 1.0f;
    piece_ = world->CreateBody(&def);
    pieceWorld_ = world;
    b2CircleShape disc;
    // The radius is half the rope's thickness, so 8 points give 0.125 metres; b2_linearSlop keeps
    // the disc from vanishing on a rope of zero thickness.
    disc.m_radius = b2Max(thickness_ * 0.5f / LHScene::kPointsPerMeter, b2_linearSlop);
    b2FixtureDef fixture;
    fixture.shape = &disc;
    fixture.isSensor = true;
    fixture.friction = 0.2f;
    fixture.restitution = 0.0f;
    // As a sensor the disc pushes nothing away, but its density still gives the body mass.
    fixture.density = 1.0f;
    piece_->CreateFixture(&fixture);
    // Tied to node A by a rope of the piece's length.
    pieceLength_ = along;
    setJoint(createRope(world, bodyA, piece_, anchorA, at, pieceLength_), world);
    canBeCut_ = false;
    // visit fades the piece only while this is 0 or more, so setting it to 0 starts the fade.
    if (removeAfterCut_) fadeElapsed_ = 0.0f;
    // The scene is told last, when the piece and its joint are already in place.
    if (LHScene* scene = sceneOfNode(this)) scene->didCutRopeJoint(this);
    return true;
}

// Returns the curve from the smaller x to the larger, whatever the order of a and b; flippedOut
// tells that b came first. Drawing and cutting both use it, so a cut meets the curve as drawn.
// Anchors that are not finite give an empty list.
std::vector<eng::Vec2> LHRopeJointNode::ropePointsFromPointA(const eng::Vec2& a, const eng::Vec2& b, float length,
                                                             int segments, bool* flippedOut) {
    std::vector<eng::Vec2> points;
    // 1. From the anchor with the smaller x.
    const bool flipped = a.x > b.x;
    if (flippedOut) *flippedOut = flipped;
    if (!finite(a) || !finite(b)) return points;
    const eng::Vec2& p1 = flipped ? b : a;
    const eng::Vec2& p2 = flipped ? a : b;
    const double x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y;
    // 2. A rope no longer than the distance hangs straight.
    const double dx = x2 - x1, dy = y2 - y1;
    const double d = std::sqrt(dx * dx + dy * dy);
    double L = length;
    // The length must be strictly greater than d, or r below would not exceed 1 and there would be
    // no sag to solve for. The added 0.01 gives an almost straight curve.
    if (!(L > d)) L = d + 0.01;
    segments = segments < 0 ? 0 : segments;
    // Anchors one above the other (or a band too short to measure) have no curve to sample.
    if (dx > 0.0 && std::isfinite(d)) {
        // 3. sinh(z) / z = r.
        CatenaryContext context{x1, y1, x2, y2, L};
        const double r = std::sqrt(L * L - dy * dy) / dx;
        // The bounds enclose the root because sinh(z) / z is at most cosh(z) and at least 1 + z² /
        // 6. For anchors 100 apart at equal height and a length of 200, r is 2, the bounds are
        // about 1.317 and 2.449, and z comes out near 2.177.
        const double z = bisection(std::log(r + std::sqrt(r * r - 1)), std::sqrt(6 * (r - 1)), 1e-6, fcat, &context);
        // 4. The catenary through both anchors, lowest at x = p.
        const double ca = dx / (2 * z);
        // With equal heights the inverse sine is 0 and p is the midpoint; otherwise p moves
        // towards the lower anchor. q is then chosen so that the curve passes through the first
        // anchor. In the example above, ca is about 23 and the lowest point about 80 below the
        // anchors.
        const double p = x1 + dx / 2 - ca * inverseSinh((dy / 2 / ca) / std::sinh(dx / 2 / ca));
        const double q = y1 - ca * (std::cosh((x1 - p) / ca) - 1);
        auto catenary = [&](double x) { return q + ca * (std::cosh((x - p) / ca) - 1); };
        // 5. Sampled every dx / segments; a step too small to move x ends the samples.
        const float step = segments > 0 ? static_cast<float>(dx / segments) : INFINITY;
        float x = static_cast<float>(x1);
        for (int i = 0; i <= segments && x < x2 && std::isfinite(z) && std::isfinite(ca); ++i, x += step) {
            const eng::Vec2 s(x, static_cast<float>(catenary(x)));
            if (!finite(s)) break;
            if (!points.empty() && points.back() == s) break;
            points.push_back(s);
        }
    }
    // 6. The far anchor, unless the samples already end on it (in whole points).
    if (points.empty() || std::trunc(points.back().x) != std::trunc(p2.x) ||
        std::trunc(points.back().y) != std::trunc(p2.y)) {
        // This also ensures the list is not empty, which front() in step 7 relies on.
        points.push_back(p2);
    }
    // 7.
    if (!flipped && points.front() != p1) points.insert(points.begin(), p1);
    return points;
}

// Gives the corners in the order b right, b left, a right, a left, with sides as seen going from a
// to b, y up. From (0, 0) to (10, 0) with thickness 4 they are (10, -2), (10, 2), (0, -2) and (0,
// 2). A segment of zero length has no direction, so its corners fall on its ends.
std::vector<eng::Vec2> LHRopeJointNode::thickLinePointsFrom(const eng::Vec2& a, const eng::Vec2& b, float thickness) {
    const eng::Vec2 e = a - b;
    eng::Vec2 left(e.y, -e.x), right(-e.y, e.x);
    const float half = thickness * 0.5f;
    const float len = std::sqrt(e.x * e.x + e.y * e.y);
    if (len > 0.0f) {
        left = left * (half / len);
        right = right * (half / len);
    } else {
        left = right = eng::Vec2();
    }
    return {b + right, b + left, a + right, a + left};
}

std::vector<eng::Vec2> LHRopeJointNode::shapePointsFromRopePoints(const std::vector<eng::Vec2>& points,
                                                                  float thickness, bool flipped) {
    std::vector<eng::Vec2> out;
    const size_t n = points.size();
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        // The segment that starts at the point; for the last one, the one that ends there.
        const eng::Vec2& a = i + 1 < n ? points[i] : points[i > 0 ? i - 1 : 0];
        const eng::Vec2& b = i + 1 < n ? points[i + 1] : points[i];
        const std::vector<eng::Vec2> c = thickLinePointsFrom(a, b, thickness);
        // These indexes depend on the corner order of thickLinePointsFrom.
        const eng::Vec2 left = c[3] - a, right = c[2] - a;
        // Each rope point yields one pair. Swapping the sides when flipped keeps the first of the
        // pair on the left as seen from A to B, so the texture does not mirror when the anchors
        // pass each other.
        out.push_back(points[i] + (flipped ? right : left));
        out.push_back(points[i] + (flipped ? left : right));
    }
    return out;
}

void LHRopeJointNode::drawRopeShape(LHDrawNode* drawNode, const eng::Vec2& a, const eng::Vec2& b, float length,
                                    int segments) {
    if (!drawNode) return;
    bool flipped = false;
    const std::vector<eng::Vec2> rope = ropePointsFromPointA(a, b, length, segments, &flipped);
    const std::vector<eng::Vec2> edges = shapePointsFromRopePoints(rope, thickness_, flipped);
    std::vector<eng::Vec2> points, uvs;
    points.reserve(rope.size() * 6);
    uvs.reserve(rope.size() * 6);
    const float u = uvRepetitions_.x;
    float vPrev = flipped ? 1.0f : 0.0f;
    float s = 0.0f;
    for (size_t i = 2; i + 1 < edges.size(); i += 2) {
        const eng::Vec2 &p1 = edges[i - 2], &p2 = edges[i - 1], &c1 = edges[i], &c2 = edges[i + 1];
        // Two triangles per segment, sharing the diagonal from p1 to c2; the uvs below must follow
        // the same order.
        points.insert(points.end(), {p1, c1, c2, c2, p1, p2});
        s += (c1 - p1).length();
        // With length 200 and 4 repetitions, v reaches 1 after 50 points. A flipped rope is walked
        // from B, so its v runs down from 1 instead.
        float v = length > 0.0f ? s / length * uvRepetitions_.y : 0.0f;
        if (flipped) v = 1.0f - v;
        uvs.insert(uvs.end(), {eng::Vec2(u, vPrev), eng::Vec2(u, v), eng::Vec2(0, v), eng::Vec2(0, v),
                               eng::Vec2(u, vPrev), eng::Vec2(0, vPrev)});
        vPrev = v;
    }
    drawNode->setShapeTriangles(points, uvs, eng::Color4F(color_.r, color_.g, color_.b, currentAlpha_));
}

void LHRopeJointNode::visit(eng::Renderer* renderer, const eng::AffineTransform& parentTransform,
                            uint32_t parentFlags) {
    // A cut piece goes when its joint went with node A's body.
    if (piece_ && !getJoint()) {
        destroyPiece();
        // Without its draw node the rope cannot be drawn whole again by the uncut branch below,
        // which runs once piece_ is null if both nodes remain.
        if (drawNode_) drawNode_->removeFromParent();
        drawNode_ = nullptr;
    }
    if (!getNodeA() || !getNodeB()) return;
    if (!piece_) {
        // The shape is set before the base visit, which draws the child draw node.
        drawRopeShape(drawNode_, getAnchorA(), getAnchorB(), length_, segments_);
        eng::Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    if (fadeElapsed_ >= 0.0f) {
        // From the level's alpha to 0, counted from the first frame after the cut.
        const float t = fadeOutDelay_ > 0.0f ? fadeElapsed_ / fadeOutDelay_ : 1.0f;
        currentAlpha_ = color_.a * std::max(0.0f, 1.0f - t);
        fadeElapsed_ += eng::Director::getInstance()->getDeltaTime();
        if (t >= 1.0f) {
            // removeFromParent may drop the last other reference while this method is still
            // running, so one is taken first.
            retain();
            autorelease();  // stays valid to the end of the frame
            removeFromParent();
            return;
        }
    }
    // The free end follows the simulated body, so its position is converted from metres to this
    // node's space on each visit.
    drawRopeShape(drawNode_, getAnchorA(), fromWorldMeters(piece_->GetPosition()), pieceLength_, segments_);
    eng::Node::visit(renderer, parentTransform, parentFlags);
}
