/*
 * Turns shape descriptions from level data into Box2D fixtures on a body, each fixture pointing
 * back to the record that made it. The create functions hand an init function to make; that init
 * reads the keys, converts points to metres where needed, and passes the geometry on to be checked
 * for shape and mass. A refused fixture does not fail those inits, so a record can come back with
 * a fixture count of 0. Boundaries differ: they get a static body of their own and fail as a
 * whole. Fixtures hold the record as a raw pointer, so it must be retained for as long as they may
 * be looked up.
 */
#include "game/levels/physics/LHBodyShape.h"

#include <cfloat>
#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"
#include "game/levels/LHScene.h"
#include "game/levels/LHUtils.h"
#include "game/levels/physics/LHBox2dWorld.h"
#include "game/levels/physics/LHPhysicsProtocol.h"
#include "game/levels/physics/LHPhysicsValues.h"

namespace {

constexpr float kPtm = LHScene::kPointsPerMeter;
// Box2D refuses chain vertices closer than b2_linearSlop; keep a hair of margin.
constexpr float kChainMinDistSq = b2_linearSlop * b2_linearSlop * 1.0001f;
// Boxes and circles smaller than this are degenerate.
constexpr float kMinHalfExtent = 0.5f * b2_linearSlop;

// Finite values further out than kMaxMeters fail too, so this is a range check as well as a NaN
// check.
bool finite(const b2Vec2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::fabs(v.x) <= LHPhysicsValues::kMaxMeters &&
           std::fabs(v.y) <= LHPhysicsValues::kMaxMeters;
}

// A polygon of point texts (points, y down) as metres, y up, scaled, from the last point to
// the first; reversed when exactly one scale is negative (that keeps the winding).
std::vector<b2Vec2> convertPolygon(const eng::ValueVector& polygon, const b2Vec2& scale, float divisor) {
    std::vector<b2Vec2> out;
    out.reserve(polygon.size());
    // Negating y mirrors the outline and flips its winding; reading backwards flips it back.
    // Before division, (0,0), (1,0), (1,1) at scale 1 becomes (1,-1), (1,0), (0,0), which is
    // counter-clockwise as Box2D wants.
    for (size_t i = polygon.size(); i-- > 0;) {
        eng::Vec2 p = LHPhysicsValues::point(polygon[i]);
        out.emplace_back(scale.x * p.x / divisor / kPtm, -scale.y * p.y / divisor / kPtm);
    }
    if ((scale.x < 0) != (scale.y < 0)) std::reverse(out.begin(), out.end());
    return out;
}

}  // namespace

// Autorelease means a caller that keeps the record must retain it. When init returns false the
// record is released and the caller gets null.
template <class F>
LHBodyShape* LHBodyShape::make(F&& init) {
    LHBodyShape* shape = new LHBodyShape();
    if (init(*shape)) {
        shape->autorelease();
        return shape;
    }
    shape->release();
    return nullptr;
}

LHBodyShape::FixtureKeys LHBodyShape::FixtureKeys::fromValue(const eng::Value& value) {
    FixtureKeys k;
    if (value.getType() != eng::Value::Type::MAP) return k;
    const eng::ValueMap& m = value.asValueMap();
    k.name = LHPhysicsValues::text(m, "name");
    // A name that is present but reads as empty text gets a second try through the value's own
    // string conversion.
    if (k.name.empty() && LHPhysicsValues::has(m, "name")) k.name = m.at("name").asString();
    k.shapeID = LHPhysicsValues::integer(m, "shapeID");
    k.density = LHPhysicsValues::nonNegative(LHPhysicsValues::number(m, "density"));
    k.friction = LHPhysicsValues::nonNegative(LHPhysicsValues::number(m, "friction"));
    k.restitution = LHPhysicsValues::nonNegative(LHPhysicsValues::number(m, "restitution"));
    k.sensor = LHPhysicsValues::flag(m, "sensor");
    // The casts keep the low 16 bits, so an integer of -1 becomes 0xFFFF, every bit set.
    k.category = static_cast<uint16_t>(LHPhysicsValues::integer(m, "category"));
    k.mask = static_cast<uint16_t>(LHPhysicsValues::integer(m, "mask"));
    return k;
}

void LHBodyShape::readKeys(const FixtureKeys& keys) {
    name_ = keys.name;
    shapeID_ = keys.shapeID;
}

bool LHBodyShape::LHValidateCentroid(const b2Vec2* v, int n) {
    if (!v || n < 3 || n > b2_maxPolygonVertices) return false;
    for (int i = 0; i < n; ++i) {
        if (!finite(v[i])) return false;
    }
    float area = 0.0f;
    // Twice the signed area, positive for counter-clockwise order: the unit square from (0,0) sums
    // to 0 + 1 + 1 + 0 = 2, halved to 1 below.
    for (int i = 0; i < n; ++i) area += b2Cross(v[i], v[(i + 1) % n]);
    area *= 0.5f;
    // Written as a negation so that a NaN area is refused as well.
    if (!(area >= FLT_EPSILON)) return false;  // clockwise, collinear or too small
    b2Vec2 kept[b2_maxPolygonVertices];
    int count = 0;
    for (int i = 0; i < n; ++i) {
        bool apart = true;
        // Compares squared distances, 0.05 m squared. A right triangle with legs of 0.04 m has an
        // area of 0.0008, far above FLT_EPSILON, yet keeps one vertex and is refused. The thinning
        // is only for this count; the caller's vertices stay as they are.
        for (int j = 0; j < count && apart; ++j) apart = b2DistanceSquared(v[i], kept[j]) >= 0.0025f;
        if (apart) kept[count++] = v[i];
    }
    return count > 2;
}

bool LHBodyShape::massAccepts(b2Body* body, const b2Shape& shape, float density, b2Fixture* replacing) {
    // Box2D needs a positive rotational inertia only for dynamic bodies that may rotate.
    if (body->GetType() != b2_dynamicBody || body->IsFixedRotation()) return true;
    // The sums of b2Body::ResetMassData, in its order (the new fixture comes first).
    float mass = 0.0f, inertia = 0.0f;
    b2Vec2 centre(0.0f, 0.0f);
    auto add = [&](const b2Shape& s, float d) {
        if (d == 0.0f) return;
        b2MassData md;
        s.ComputeMass(&md, d);
        mass += md.mass;
        centre += md.mass * md.center;
        inertia += md.I;
    };
    // Float sums depend on their order, so adding in another one could round to the other side of
    // 0 than Box2D's own sum.
    add(shape, density);
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        if (f != replacing) add(*f->GetShape(), f->GetDensity());
    }
    if (!(mass > 0.0f)) return true;  // Box2D then uses a unit mass
    centre *= 1.0f / mass;
    if (!(inertia > 0.0f)) return true;
    // Moves the inertia from the body's origin to the centre of mass. With mass 1, a circle of
    // radius 0.01 m at 100 m has 0.00005 + 10000, which a float holds as 10000; subtracting 10000
    // leaves 0, and the shape is refused.
    inertia -= mass * b2Dot(centre, centre);
    return inertia > 0.0f && std::isfinite(inertia);
}

b2Fixture* LHBodyShape::addFixture(b2Body* body, const b2Shape& shape, const FixtureKeys& keys, b2Fixture* replacing) {
    // Box2D allows no new fixtures while the world is stepping, so a call from a contact callback
    // gets null.
    if (!body || body->GetWorld()->IsLocked()) return nullptr;
    // Must come before CreateFixture, which updates the body's mass at once when the density is
    // above 0. The fixture passed as replacing is only left out of the sums; it is not destroyed
    // here.
    if (!massAccepts(body, shape, keys.density, replacing)) {
        LHUtils::printMessage("\nERROR: Skipping a fixture of \"%s\": it is too small for its distance from the body's "
                              "centre.\n",
                              name_.c_str());
        return nullptr;
    }
    b2FixtureDef def;
    // CreateFixture clones the shape, so callers can pass one from their stack.
    def.shape = &shape;
    def.density = keys.density;
    def.friction = keys.friction;
    def.restitution = keys.restitution;
    def.isSensor = keys.sensor;
    def.filter.categoryBits = keys.category;
    def.filter.maskBits = keys.mask;
    def.filter.groupIndex = 0;
    // shapeForb2Fixture reads this pointer back.
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    b2Fixture* f = body->CreateFixture(&def);
    if (f) ++fixtureCount_;
    return f;
}

bool LHBodyShape::addPolygon(b2Body* body, const std::vector<b2Vec2>& v, const FixtureKeys& keys, const char* what) {
    if (!LHValidateCentroid(v.data(), static_cast<int>(v.size()))) {
        LHUtils::printMessage(
            "\nERROR: Skipping a %s of \"%s\": %zu vertices are not a counter-clockwise polygon of 3 to %d vertices "
            "with some area.\n",
            what, name_.c_str(), v.size(), b2_maxPolygonVertices);
        return false;
    }
    b2PolygonShape shape;
    // Set builds the convex hull, so a dent in the outline is filled in and the vertices may be
    // reordered.
    shape.Set(v.data(), static_cast<int32>(v.size()));
    return addFixture(body, shape, keys) != nullptr;
}

int LHBodyShape::addChain(b2Body* body, std::vector<b2Vec2> v, bool closed, const FixtureKeys& keys) {
    // Drop points too close to the one kept before them (Box2D asserts on those).
    std::vector<b2Vec2> kept;
    kept.reserve(v.size());
    // Each point is measured against the last one kept, not the last one read. With a slop of
    // 0.005 m, points at 0, 0.003 and 0.006 m keep the first and third.
    for (const b2Vec2& p : v) {
        if (!finite(p)) continue;
        if (!kept.empty() && b2DistanceSquared(p, kept.back()) <= kChainMinDistSq) continue;
        kept.push_back(p);
    }
    // A loop adds its own closing edge, so an end point repeating the first would make that edge
    // too short; such points are taken off the end.
    if (closed) {
        while (kept.size() > 1 && b2DistanceSquared(kept.front(), kept.back()) <= kChainMinDistSq) kept.pop_back();
        // CreateLoop needs at least 3 vertices; with 2 left the chain is built open instead.
        if (kept.size() < 3) closed = false;
    }
    if (kept.size() < 2) {
        LHUtils::printMessage("\nERROR: Skipping the chain of \"%s\": fewer than 2 points far enough apart.\n",
                              name_.c_str());
        return 0;
    }
    int made = 0;
    // Each pass adds one fixture, so a chain counts as 2 in the return value and in the fixture
    // count.
    for (int pass = 0; pass < 2; ++pass) {
        // A fresh shape for each pass: Box2D asserts when a chain that already has vertices is
        // filled again.
        b2ChainShape chain;
        const int32 n = static_cast<int32>(kept.size());
        if (closed) {
            chain.CreateLoop(kept.data(), n);
        } else {
            // The ghost vertices continue the end segments in a straight line, so neither end
            // counts as a corner: a chain starting (0,0), (1,0) gets (-1,0) before it.
            b2Vec2 prev = 2.0f * kept[0] - kept[1];
            b2Vec2 next = 2.0f * kept[n - 1] - kept[n - 2];
            chain.CreateChain(kept.data(), n, prev, next);
        }
        if (addFixture(body, chain, keys)) ++made;
        std::reverse(kept.begin(), kept.end());
    }
    return made;
}

bool LHBodyShape::initWithValueMap(const eng::ValueMap& map) {
    readKeys(FixtureKeys::fromValue(eng::Value(map)));
    return true;
}

bool LHBodyShape::initRectangleWithDictionary(const eng::ValueMap& fixture, b2Body* body, const b2Vec2& size) {
    FixtureKeys keys = FixtureKeys::fromValue(eng::Value(fixture));
    readKeys(keys);
    // Only the magnitude counts, so a negative size gives the same box.
    float hx = std::fabs(size.x) * 0.5f, hy = std::fabs(size.y) * 0.5f;
    // The negated comparisons also catch NaN. With a slop of 0.005 m, each side must be longer
    // than 0.005 m.
    if (!(hx > kMinHalfExtent) || !(hy > kMinHalfExtent) || !finite(b2Vec2(hx, hy))) {
        LHUtils::printMessage("\nERROR: Skipping the rectangle of \"%s\": size %g x %g m is empty or too large.\n",
                              name_.c_str(), size.x, size.y);
        // Still a success: the record carries the name and id without a fixture, here and in the
        // other inits that skip one.
        return true;
    }
    b2PolygonShape box;
    box.SetAsBox(hx, hy);
    addFixture(body, box, keys);
    return true;
}

bool LHBodyShape::initCircleWithDictionary(const eng::ValueMap& fixture, b2Body* body, const b2Vec2& size) {
    FixtureKeys keys = FixtureKeys::fromValue(eng::Value(fixture));
    readKeys(keys);
    // The height plays no part: a size of 2 x 1 m gives a circle of radius 1 m.
    float r = std::fabs(size.x) * 0.5f;
    if (!(r > kMinHalfExtent) || !(r <= LHPhysicsValues::kMaxMeters)) {
        LHUtils::printMessage("\nERROR: Skipping the circle of \"%s\": diameter %g m is empty or too large.\n",
                              name_.c_str(), size.x);
        return true;
    }
    b2CircleShape circle;
    circle.m_radius = r;
    addFixture(body, circle, keys);
    return true;
}

bool LHBodyShape::initWithDictionary(const eng::ValueMap& fixture, const eng::ValueVector& polygons, b2Body* body,
                                     const b2Vec2& scale) {
    FixtureKeys keys = FixtureKeys::fromValue(eng::Value(fixture));
    readKeys(keys);
    addPolygons(body, polygons, scale, 1.0f, keys);
    return true;
}

void LHBodyShape::addPolygons(b2Body* body, const eng::ValueVector& polygons, const b2Vec2& scale, float divisor,
                              const FixtureKeys& keys) {
    // Polygons stand alone: one that is refused does not stop those after it, and all share the
    // same keys and record.
    for (const eng::Value& polygon : polygons) {
        if (polygon.getType() != eng::Value::Type::VECTOR) continue;
        const eng::ValueVector& points = polygon.asValueVector();
        if (points.size() < 3) {
            LHUtils::printMessage("\nERROR: Skipping a polygon of \"%s\" with %zu points.\n", name_.c_str(),
                                  points.size());
            continue;
        }
        addPolygon(body, convertPolygon(points, scale, divisor), keys, "polygon");
    }
}

bool LHBodyShape::initWithDictionaryAndTriangles(const eng::ValueMap& fixture, const std::vector<eng::Vec2>& t,
                                                 b2Body* body, const b2Vec2& scale) {
    FixtureKeys keys = FixtureKeys::fromValue(eng::Value(fixture));
    readKeys(keys);
    // One or two points left over at the end are ignored: 7 points give 2 triangles.
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        std::vector<b2Vec2> v;
        // These points are already y up, so y keeps its sign, and reading backwards turns
        // clockwise triangles counter-clockwise: (0,0), (0,1), (1,1) becomes (1,1), (0,1), (0,0).
        // A triangle listed counter-clockwise comes out clockwise and is skipped.
        for (size_t k = 3; k-- > 0;) v.emplace_back(scale.x * t[i + k].x / kPtm, scale.y * t[i + k].y / kPtm);
        // Mirroring on one axis flips the winding once more; on both axes it is a half turn and
        // does not.
        if ((scale.x < 0) != (scale.y < 0)) std::reverse(v.begin(), v.end());
        addPolygon(body, v, keys, "triangle");
    }
    return true;
}

bool LHBodyShape::initWithName(const std::string& name, const b2Vec2& from, const b2Vec2& to, b2Body* body) {
    name_ = name;
    shapeID_ = 0;
    // Unlike the level shapes, a boundary that cannot be built is a failure, so the caller can
    // drop the body made for it.
    if (!finite(from) || !finite(to) || b2DistanceSquared(from, to) <= kChainMinDistSq) return false;
    b2EdgeShape edge;
    // A two-sided edge collides from both sides, so one fixture is enough where a chain needs two.
    edge.SetTwoSided(from, to);
    if (!body || body->GetWorld()->IsLocked()) return false;
    b2FixtureDef def;  // Box2D's defaults, density 0
    def.shape = &edge;
    def.density = 0.0f;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    if (body->CreateFixture(&def)) ++fixtureCount_;
    return fixtureCount_ > 0;
}

bool LHBodyShape::initChainWithDictionaryAndPoints(const eng::ValueMap& fixture, const std::vector<eng::Vec2>& points,
                                                   bool closed, b2Body* body, const b2Vec2& scale) {
    FixtureKeys keys = FixtureKeys::fromValue(eng::Value(fixture));
    readKeys(keys);
    std::vector<b2Vec2> v;
    v.reserve(points.size() + 1);
    // The order of the points needs no care under a negative scale, since addChain builds both
    // directions.
    for (const eng::Vec2& p : points) v.emplace_back(scale.x * p.x / kPtm, scale.y * p.y / kPtm);
    addChain(body, std::move(v), closed, keys);
    return true;
}

bool LHBodyShape::initEditorShape(const eng::ValueMap& shape, b2Body* body, const b2Vec2& scale, float contentScale) {
    FixtureKeys keys = FixtureKeys::fromValue(eng::Value(shape));
    readKeys(keys);
    // A zero, negative or non-finite content scale would spoil the divisions below, so it counts
    // as 1.
    if (!(contentScale > 0.0f) || !std::isfinite(contentScale)) contentScale = 1.0f;
    // Points win: when both are present, the radius and centre are not read.
    if (LHPhysicsValues::has(shape, "points")) {
        addPolygons(body, LHPhysicsValues::vector(shape, "points"), scale, contentScale, keys);
        return true;
    }
    float r = LHPhysicsValues::number(shape, "radius") / contentScale / kPtm;
    if (!(r > kMinHalfExtent) || !(r <= LHPhysicsValues::kMaxMeters)) {
        LHUtils::printMessage("\nERROR: Skipping the circle of \"%s\": radius %g m is empty or too large.\n",
                              name_.c_str(), r);
        return true;
    }
    eng::Vec2 c = LHPhysicsValues::point(shape, "center");
    b2CircleShape circle;
    circle.m_radius = r;
    // The centre's y is negated like the polygon points, to go from y down to y up.
    circle.m_p.Set(scale.x * c.x / contentScale / kPtm, -scale.y * c.y / contentScale / kPtm);
    if (!finite(circle.m_p)) return true;
    addFixture(body, circle, keys);
    return true;
}

// The lambdas here and below capture by reference, which holds because make runs them before it
// returns.
LHBodyShape* LHBodyShape::createWithValueMap(const eng::ValueMap& map) {
    return make([&](LHBodyShape& s) { return s.initWithValueMap(map); });
}
LHBodyShape* LHBodyShape::createCircleWithDictionary(const eng::ValueMap& f, b2Body* body, const b2Vec2& size) {
    return make([&](LHBodyShape& s) { return s.initCircleWithDictionary(f, body, size); });
}
LHBodyShape* LHBodyShape::createRectangleWithDictionary(const eng::ValueMap& f, b2Body* body, const b2Vec2& size) {
    return make([&](LHBodyShape& s) { return s.initRectangleWithDictionary(f, body, size); });
}
LHBodyShape* LHBodyShape::createWithDictionary(const eng::ValueMap& f, const eng::ValueVector& polygons, b2Body* body,
                                               const b2Vec2& scale) {
    return make([&](LHBodyShape& s) { return s.initWithDictionary(f, polygons, body, scale); });
}
LHBodyShape* LHBodyShape::createWithDictionaryAndTriangles(const eng::ValueMap& f, const std::vector<eng::Vec2>& t,
                                                           b2Body* body, const b2Vec2& scale) {
    return make([&](LHBodyShape& s) { return s.initWithDictionaryAndTriangles(f, t, body, scale); });
}
LHBodyShape* LHBodyShape::createChainWithDictionaryAndPoints(const eng::ValueMap& f, const std::vector<eng::Vec2>& p,
                                                             bool closed, b2Body* body, const b2Vec2& scale) {
    return make([&](LHBodyShape& s) { return s.initChainWithDictionaryAndPoints(f, p, closed, body, scale); });
}
LHBodyShape* LHBodyShape::createEditorShape(const eng::ValueMap& shape, b2Body* body, const b2Vec2& scale,
                                            float contentScale) {
    return make([&](LHBodyShape& s) { return s.initEditorShape(shape, body, scale, contentScale); });
}

LHBodyShape* LHBodyShape::createWithName(const std::string& name, const eng::Vec2& from, const eng::Vec2& to,
                                         eng::Node* node, LHScene* scene) {
    LHBox2dWorld* world = scene ? scene->getBox2dWorld() : nullptr;
    LHPhysicsProtocol* protocol = dynamic_cast<LHPhysicsProtocol*>(node);
    // The cast also gives null for a null node, so this one test covers a missing node and one
    // without physics.
    if (!world || world->IsLocked() || !protocol) return nullptr;
    b2Vec2 a(from.x / kPtm, from.y / kPtm), b(to.x / kPtm, to.y / kPtm);
    // Checked before the body exists, so an edge that is too short leaves nothing to undo.
    if (!finite(a) || !finite(b) || b2DistanceSquared(a, b) <= kChainMinDistSq) return nullptr;
    b2BodyDef def;
    def.type = b2_staticBody;
    def.userData.pointer = reinterpret_cast<uintptr_t>(node);
    b2Body* body = world->CreateBody(&def);
    LHBodyShape* shape = new LHBodyShape();
    // On failure no fixture was made, so none is left pointing at the released record when the
    // body is destroyed.
    if (!shape->initWithName(name, a, b, body)) {
        shape->release();
        world->DestroyBody(body);
        return nullptr;
    }
    shape->autorelease();
    // From here the node's protocol has charge of the body, so this function must not destroy it.
    protocol->adoptBody(body, world, shape);
    return shape;
}

// The cast is unchecked: user data other than a record, set on a fixture elsewhere, would be
// misread as one. Without user data the result is null.
LHBodyShape* LHBodyShape::shapeForb2Fixture(const b2Fixture* fixture) {
    if (!fixture) return nullptr;
    return reinterpret_cast<LHBodyShape*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}

bool LHBodyShape::isLHBodyShape(const eng::Ref* object) { return dynamic_cast<const LHBodyShape*>(object) != nullptr; }
