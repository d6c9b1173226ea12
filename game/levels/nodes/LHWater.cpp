/*
 * Draws a body of water with a moving surface and lets it carry and slow floating bodies. The two
 * halves run separately. In the draw pass the waves are stepped, sampled at even distances and
 * turned into triangles. Before each physics sub-step, dynamic bodies near the water are clipped
 * against the fluid, which is the first fixture of the host node's body, and the overlap receives
 * buoyancy, drag and lift. The waves are only seen: the forces depend on the fixture and on the
 * water's rectangle, not on the sampled surface.
 */
#include "game/levels/nodes/LHWater.h"

#include <algorithm>
#include <cmath>

#include "game/levels/LHDictionary.h"
#include "game/levels/LHNodeTypeRegistry.h"
#include "game/levels/LHScene.h"
#include "game/levels/LHUtils.h"
#include "game/levels/nodes/LHDrawNode.h"
#include "game/levels/nodes/LHWave.h"
#include "game/levels/physics/LHBox2dWorld.h"
#include "game/levels/physics/LHPhysicsProtocol.h"

LH_REGISTER_NODE_TYPE("LHWaves", LHWater)

namespace {

constexpr float kPtm = LHScene::kPointsPerMeter;

// std::sin is overloaded; this names the float version so that it can be stored as a wave's shape.
float sine(float x) { return std::sin(x); }

}  // namespace

LHWater* LHWater::nodeWithDictionary(LHDictionary* dict, eng::Node* parent) {
    LHWater* node = new LHWater();
    return autoreleasedOrNull(node, node->initWithDictionary(dict, parent));
}

LHWater::~LHWater() { clearWaves(); }

bool LHWater::initWithDictionary(LHDictionary* dict, eng::Node* parent) {
    // 1-2.
    if (!dict || !eng::Node::init()) return false;
    // Needed before readKeys, which clears this node at its end.
    drawNode_ = LHDrawNode::create();
    addChild(drawNode_);
    LHScene* scene = sceneOfNode(parent);
    eng::Node* world = scene ? scene->getGameWorldNode() : nullptr;
    // The water goes under the game world node whenever there is one, even if it was authored
    // below another node; that other node is remembered as the host.
    if (world) {
        world->addChild(this);
    } else if (parent) {
        parent->addChild(this);
    }
    // 3.
    loadGenericInfoFromDictionary(dict);
    loadTransformationInfoFromDictionary(dict);
    // With no content size the anchor shifts nothing, so the node's position is the middle of the
    // water and buildSurface can lay its points around (0, 0).
    setContentSize(eng::Size());
    // The vertices carry colour and alpha; the node stays white and opaque.
    setColor(eng::Color3B(255, 255, 255));
    setOpacity(255);
    // 4-5.
    readKeys(dict);
    // 6.
    createTurbulence();
    // 7. The fluid is the first fixture of the node the water was authored under.
    hostNode_ = parent;
    // Looks for the authoring parent above the water's actual place in the tree. A host that is
    // not an ancestor can leave the level on its own, so it is also kept in hostHold_, which
    // applyStepForces checks on every sub-step.
    bool ancestor = false;
    for (eng::Node* n = getParent(); n && !ancestor; n = n->getParent()) ancestor = n == parent;
    if (!ancestor) hostHold_ = parent;
    if (b2Body* body = LHPhysicsProtocol::LHGetBox2dBody(parent)) {
        // StepBuoyancy reads this value back as the density of the fluid. In Box2D, setting it
        // does not change the body's mass until the mass data is reset.
        if (b2Fixture* fluid = body->GetFixtureList()) fluid->SetDensity(kFluidDensity);
    }
    return true;
}

void LHWater::readKeys(LHDictionary* dict) {
    const std::string& name = getName();
    // A negative width becomes 0, and so does NaN, because std::max keeps its first argument when
    // the comparison fails. The height works the same way.
    width_ = std::max(0.0f, dict->floatForKey("width"));
    height_ = std::max(0.0f, dict->floatForKey("height"));
    numLines_ = dict->floatForKey("numLines");
    // The negated test also catches NaN, which then falls back to 1 line. A fraction such as 4.5
    // is accepted and handled by buildSurface.
    if (!(numLines_ >= 1.0f) || numLines_ > kMaxLines) {
        const float safe = numLines_ > kMaxLines ? kMaxLines : 1.0f;
        LHUtils::printMessage("\nERROR: Water \"%s\": \"numLines\" %g is outside 1 to %g; %g is used.\n",
                              name.c_str(), numLines_, kMaxLines, safe);
        numLines_ = safe;
    }
    waterDensity_ = dict->floatForKey("waterDensity");
    lineWidth_ = width_ / numLines_;
    turbulence_ = dict->boolForKey("turbulence");
    turbulenceL_ = dict->floatForKey("turbulenceL");
    turbulenceH_ = dict->floatForKey("turbulenceH");
    turbulenceV_ = dict->floatForKey("turbulenceV");
    if (turbulence_ && turbulenceL_ == 0.0f) {
        LHUtils::printMessage("\nERROR: Water \"%s\": a turbulence wavelength of 0; the water stays flat.\n",
                              name.c_str());
        turbulence_ = false;
    }
    const float alpha = dict->floatForKey("alpha");
    // The colour is stored as a rectangle of fractions: x is red, y is green and the width is
    // blue. The rectangle's height is not used; opacity comes from "alpha", on a scale to 255.
    const eng::Rect c = LHUtils::rectFromString(dict->stringForKey("colorOverlay"));
    color_ = eng::Color4F(LHUtils::byteFromFloat(c.origin.x * 255.0f) / 255.0f,
                          LHUtils::byteFromFloat(c.origin.y * 255.0f) / 255.0f,
                          LHUtils::byteFromFloat(c.size.width * 255.0f) / 255.0f,
                          alpha / 255.0f);
    drawNode_->clear();
}

// --- Waves ---

void LHWater::addWave(LHWave* wave) {
    if (!wave) return;
    wave->startHeight = wave->height;
    // The list owns the wave from here on. The pointer that createTurbulance returns is good only
    // until the wave finishes or clearWaves runs.
    waves_.emplace_back(wave);
}

void LHWater::clearWaves() { waves_.clear(); }

LHWave* LHWater::createTurbulance(float height, float phaseSpeed, float wavelength) {
    auto* wave = new LHWave();
    wave->height = height;
    wave->phaseSpeed = phaseSpeed;
    wave->wavelength = wavelength;
    wave->left = 0.0f;
    wave->right = width_;
    wave->shape = sine;
    addWave(wave);
    return wave;
}

void LHWater::createTurbulence() {
    clearWaves();
    if (turbulence_) createTurbulance(turbulenceH_, turbulenceV_, turbulenceL_);
}

// Waves simply add up; without any the sum is 0 and the surface is flat.
float LHWater::valueAt(float x) const {
    float sum = 0.0f;
    for (const auto& wave : waves_) sum += wave->valueAt(x);
    return sum;
}

// Finished waves are removed straight after stepping, so the surface built next no longer contains
// them.
void LHWater::stepWaves() {
    for (const auto& wave : waves_) wave->step();
    waves_.erase(std::remove_if(waves_.begin(), waves_.end(),
                                [this](const std::unique_ptr<LHWave>& w) { return w->isFinished(width_); }),
                 waves_.end());
}

// --- Surface ---

void LHWater::buildSurface() {
    samples_.clear();
    // Both ends are sampled: 4 lines give 5 samples. With 4.5 lines there are also 5, and the last
    // one falls short of the right edge.
    for (float j = 0.0f; j <= numLines_; j += 1.0f) samples_.push_back(valueAt(j * lineWidth_));
    points_.clear();
    const float W = width_, H = height_;
    const float top = H * 0.5f, bottom = -H * 0.5f, leftX = -W * 0.5f;
    auto x = [&](size_t j) { return static_cast<float>(j) * lineWidth_ - W * 0.5f; };
    auto tri = [&](eng::Vec2 a, eng::Vec2 b, eng::Vec2 c) {
        points_.push_back(a);
        points_.push_back(b);
        points_.push_back(c);
    };
    if (samples_.size() >= 2) {
        // Wave values are subtracted from the top, so a positive value lowers the surface. Each
        // strip between two samples is a four-sided piece cut into two triangles.
        tri({leftX, bottom}, {leftX, top - samples_[0]}, {x(1), top - samples_[1]});
        tri({x(1), top - samples_[1]}, {x(1), bottom}, {leftX, bottom});
        for (size_t k = 2; k < samples_.size(); ++k) {
            tri({x(k - 1), bottom}, {x(k - 1), top - samples_[k - 1]}, {x(k), top - samples_[k]});
            tri({x(k), top - samples_[k]}, {x(k), bottom}, {x(k - 1), bottom});
        }
        // Reaches from the last sample to the right edge when the number of lines is not whole. A
        // width of 90 with 4.5 lines has its last sample at 35 and its edge at 45; with a whole
        // number this triangle has no width.
        tri({W * 0.5f, bottom}, {W * 0.5f, top}, {x(samples_.size() - 1), bottom});
    }
    // The water has no texture, but a shorter list of texture coordinates would end the triangles
    // early, so zeros fill it to the same length.
    uvs_.assign(points_.size(), eng::Vec2());
    drawNode_->setShapeTriangles(points_, uvs_, color_);
}

void LHWater::visit(eng::Renderer* renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) {
    // Waves advance once per visit, and they do so without a renderer as well.
    stepWaves();
    buildSurface();
    if (renderer) eng::Node::visit(renderer, parentTransform, parentFlags);
}

// --- Boxes ---

eng::Rect LHWater::getGameWorldWaveRect() const {
    eng::Vec2 p = getPosition();
    // The position is taken out of the parent's space and into the game world's, so that the
    // rectangle can be compared with body positions turned into points.
    if (eng::Node* parent = getParent()) p = parent->convertToWorldSpace(p);
    LHScene* scene = sceneOfNode(const_cast<LHWater*>(this));
    if (eng::Node* world = scene ? scene->getGameWorldNode() : nullptr) p = world->convertToNodeSpace(p);
    // Only the scale is applied; the rectangle stays upright and is centred on the position.
    const float w = width_ * getScaleX(), h = height_ * getScaleY();
    return eng::Rect(p.x - w * 0.5f, p.y - h * 0.5f, w, h);
}

eng::Rect LHWater::getBoundingRectForBody(b2Body* body) {
    b2Transform identity;
    identity.SetIdentity();
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool any = false;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        const b2Shape* shape = f->GetShape();
        for (int32 child = 0; child < shape->GetChildCount(); ++child) {
            b2AABB box;
            shape->ComputeAABB(&box, identity, child);
            // Box2D widens a polygon's box by its thin skin, which is taken off again here. For a
            // circle the radius is the real one, so its box shrinks to its centre.
            const float r = shape->m_radius;
            const float x0 = box.lowerBound.x + r, y0 = box.lowerBound.y + r;
            const float x1 = box.upperBound.x - r, y1 = box.upperBound.y - r;
            // The first box sets the limits outright; merging it with the initial zeros would
            // stretch the result to the body's origin. A body without fixtures gives an empty
            // rectangle at its position.
            minX = any ? std::min(minX, x0) : x0;
            minY = any ? std::min(minY, y0) : y0;
            maxX = any ? std::max(maxX, x1) : x1;
            maxY = any ? std::max(maxY, y1) : y1;
            any = true;
        }
    }
    const b2Vec2& p = body->GetPosition();
    return eng::Rect((minX + p.x) * kPtm, (minY + p.y) * kPtm, (maxX - minX) * kPtm, (maxY - minY) * kPtm);
}

// --- Buoyancy ---

bool LHWater::inside(const b2Vec2& cp1, const b2Vec2& cp2, const b2Vec2& p) {
    // True for points to the left of the line from cp1 to cp2, which is the inner side of Box2D's
    // counter-clockwise polygons. For (0, 0) to (1, 0) the point (0, 1) is inside; a point on the
    // line is not.
    return (cp2.x - cp1.x) * (p.y - cp1.y) > (cp2.y - cp1.y) * (p.x - cp1.x);
}

// Crosses the two lines using determinants. The line (0, 0) to (2, 0) with s = (1, 1) and e = (1,
// -1) gives n1 = 0, n2 = -2 and d = -4, hence the point (1, 0).
b2Vec2 LHWater::intersection(const b2Vec2& cp1, const b2Vec2& cp2, const b2Vec2& s, const b2Vec2& e) {
    const b2Vec2 dc(cp1.x - cp2.x, cp1.y - cp2.y);
    const b2Vec2 dp(s.x - e.x, s.y - e.y);
    const float n1 = cp1.x * cp2.y - cp1.y * cp2.x;
    const float n2 = s.x * e.y - s.y * e.x;
    const float d = dc.x * dp.y - dc.y * dp.x;
    // s and e lie on opposite sides of the clip line, so the lines are never parallel here;
    // a rounding case without a crossing keeps e.
    if (d == 0.0f) return e;
    const float n3 = 1.0f / d;
    return b2Vec2((n1 * dp.x - n2 * dc.x) * n3, (n1 * dp.y - n2 * dc.y) * n3);
}

// Sutherland-Hodgman clipping: out starts as the fluid polygon in world metres, and each edge of
// the body cuts away what lies outside it. What remains is the submerged part. Both fixtures must
// be polygons, so circles get no buoyancy. A false result means there is no overlap.
bool LHWater::findIntersectionOfFixtures(b2Fixture* fluid, b2Fixture* body, std::vector<b2Vec2>& out) {
    out.clear();
    if (!fluid || !body || fluid->GetType() != b2Shape::e_polygon || body->GetType() != b2Shape::e_polygon) return false;
    const auto* fluidPoly = static_cast<const b2PolygonShape*>(fluid->GetShape());
    const auto* bodyPoly = static_cast<const b2PolygonShape*>(body->GetShape());
    const b2Body* fluidBody = fluid->GetBody();
    const b2Body* clipBody = body->GetBody();
    for (int i = 0; i < fluidPoly->m_count; ++i) out.push_back(fluidBody->GetWorldPoint(fluidPoly->m_vertices[i]));
    std::vector<b2Vec2> input;
    // Starting from the last vertex makes the closing edge of the body the first one to cut.
    b2Vec2 cp1 = clipBody->GetWorldPoint(bodyPoly->m_vertices[bodyPoly->m_count - 1]);
    for (int j = 0; j < bodyPoly->m_count; ++j) {
        const b2Vec2 cp2 = clipBody->GetWorldPoint(bodyPoly->m_vertices[j]);
        // Nothing is left to cut, and input.back() below needs at least one point.
        if (out.empty()) return false;
        input.swap(out);
        out.clear();
        b2Vec2 s = input.back();
        for (const b2Vec2& e : input) {
            // Going in adds the crossing and then e, staying in adds e, going out adds only the
            // crossing, and staying out adds nothing. This keeps the points in order round the
            // polygon.
            if (inside(cp1, cp2, e)) {
                if (!inside(cp1, cp2, s)) out.push_back(intersection(cp1, cp2, s, e));
                out.push_back(e);
            } else if (inside(cp1, cp2, s)) {
                out.push_back(intersection(cp1, cp2, s, e));
            }
            s = e;
        }
        cp1 = cp2;
    }
    return !out.empty();
}

// Sums the signed triangles between the origin and each edge, weighting their centres by area. For
// the unit square from (0, 0) the parts are 0, 0.5, 0.5 and 0, giving area 1 and centre (0.5,
// 0.5).
b2Vec2 LHWater::ComputeCentroid(const std::vector<b2Vec2>& points, float& area) {
    b2Vec2 c(0.0f, 0.0f);
    area = 0.0f;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const b2Vec2& p1 = points[i];
        const b2Vec2& p2 = points[(i + 1) % n];
        const float a = 0.5f * (p1.x * p2.y - p1.y * p2.x);
        area += a;
        c += a * (1.0f / 3.0f) * (p1 + p2);
    }
    // For a sliver or a clockwise polygon the area is reported as 0 and the returned point is not
    // a centroid, so callers must check the area first.
    if (area > b2_epsilon) {
        c *= 1.0f / area;
    } else {
        area = 0.0f;
    }
    return c;
}

void LHWater::StepBuoyancy(b2Fixture* fluid, b2Fixture* body) {
    std::vector<b2Vec2> points;
    if (!findIntersectionOfFixtures(fluid, body, points)) return;
    float area = 0.0f;
    const b2Vec2 centroid = ComputeCentroid(points, area);
    if (!(area > 0.0f)) return;
    b2Body* b = body->GetBody();
    b2Body* f = fluid->GetBody();
    // Density times submerged area is the displaced mass: 2 square metres at density 1.5 make 3
    // kg, or 30 N upwards. Acting at the centre of the submerged part, the force also turns a body
    // that floats unevenly.
    const float density = fluid->GetDensity();
    // Buoyancy against a fixed gravity of 10 m/s² downwards.
    b->ApplyForce(b2Vec2(0.0f, density * area * 10.0f), centroid, true);
    // Drag and lift on each edge facing the flow.
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const b2Vec2 v0 = points[i];
        const b2Vec2 v1 = points[(i + 1) % n];
        const b2Vec2 mid = 0.5f * (v0 + v1);
        // The speed is measured at the middle of the edge and relative to the fluid's body, so
        // spinning counts as well as drifting.
        b2Vec2 velDir = b->GetLinearVelocityFromWorldPoint(mid) - f->GetLinearVelocityFromWorldPoint(mid);
        // Normalize returns the former length and leaves a unit direction. A speed set to 0 here
        // makes both forces below vanish.
        float vel = velDir.Normalize();
        if (vel < b2_epsilon) vel = 0.0f;
        b2Vec2 edge = v1 - v0;
        const float edgeLength = edge.Normalize();
        // Points outwards for a counter-clockwise polygon: a bottom edge running along (1, 0) has
        // the normal (0, -1).
        const b2Vec2 normal(edge.y, -edge.x);
        const float dragDot = b2Dot(normal, velDir);
        // An edge on the trailing side meets no flow and gets neither drag nor lift.
        if (dragDot < 0.0f) continue;
        // Grows with the square of the speed: a 2 m edge moving head-on at 2 m/s in density 1
        // gives 0.25 * 2 * 4 = 2 N, subject to the cap of kMaxDrag.
        const float dragMag = std::min(dragDot * 0.25f * edgeLength * density * vel * vel, kMaxDrag);
        b->ApplyForce(dragMag * -velDir, mid, true);
        const float liftDot = b2Dot(edge, velDir);
        // Lift is zero when the flow meets the edge squarely or runs along it, since one of the
        // two dot products is then 0; it acts at right angles to the motion.
        const float liftMag = std::min(dragDot * liftDot * 0.25f * edgeLength * density * vel * vel, kMaxLift);
        b->ApplyForce(liftMag * b2Vec2(-velDir.y, velDir.x), mid, true);
    }
}

void LHWater::onEnter() {
    eng::Node::onEnter();
    attachToPhysicsOf(this);
}

void LHWater::onExit() {
    detachFromPhysics();
    eng::Node::onExit();
}

void LHWater::applyStepForces(LHBox2dWorld* world, float h) {
    (void)h;  // forces act over the whole sub-step
    // A held host that has lost its parent is out of the level, so it is let go and the water
    // stops pushing.
    if (hostHold_ && !hostHold_->getParent()) {
        hostNode_ = nullptr;
        hostHold_ = nullptr;
    }
    b2Body* host = hostNode_ ? LHPhysicsProtocol::LHGetBox2dBody(hostNode_) : nullptr;
    b2Fixture* fluid = host ? host->GetFixtureList() : nullptr;
    if (!fluid) return;
    eng::Rect water = getGameWorldWaveRect();
    // The origin is the lower corner, so this takes the strip off the top: a body that only
    // reaches into that strip is not yet in the water.
    water.size.height -= kTopSkip;
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
        // Static and kinematic bodies do not respond to forces, and the host must not float in its
        // own fluid. Bodies without user data are left out too.
        if (body->GetType() != b2_dynamicBody || !body->GetUserData().pointer || body == host) continue;
        if (!LHUtils::LHRectOverlapsRect(water, getBoundingRectForBody(body))) continue;
        // Only the first fixture in the body's list is clipped and pushed;
        // findIntersectionOfFixtures turns away a null one.
        StepBuoyancy(fluid, body->GetFixtureList());
    }
}
