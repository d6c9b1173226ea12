/*
 * Gives a scene node a Box2D body and keeps the two in step until one of them goes. Loading places
 * the body at the node's centre and builds its fixtures from the map. From then on
 * updatePhysicsTransform and updatePhysicsScale push node changes to the body, and syncNodeToBody
 * copies the body's motion back. Changes made while the world is locked are only flagged, and
 * syncNodeToBody carries them out. Positions are measured in the space of the root layer above the
 * node, in metres for the body and points for the node.
 */
#include "game/levels/physics/LHPhysicsProtocol.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "game/levels/LHAsset.h"
#include "game/levels/LHDictionary.h"
#include "game/levels/LHNodeProtocol.h"
#include "game/levels/LHScene.h"
#include "game/levels/LHSprite.h"
#include "game/levels/LHUtils.h"
#include "game/levels/physics/LHBodyShape.h"
#include "game/levels/physics/LHBox2dWorld.h"
#include "game/levels/physics/LHGameWorldPhysics.h"
#include "game/levels/physics/LHJointsProtocol.h"
#include "game/levels/physics/LHPhysicsValues.h"

namespace {

constexpr float kPtm = LHScene::kPointsPerMeter;
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;

// The values are the numbers of the map's "shape" key, so their order is part of the file format.
// A map without the key gets kEditorBody.
enum Kind { kRectangle = 0, kCircle, kPolygon, kChain, kOval, kTraced, kEditorBody };

bool isRootLayer(eng::Node* n) {
    LHNodeProtocol* p = LHNodeProtocol::LHGetNodeProtocol(n);
    return p && (p->isGameWorldNode() || p->isUINode() || p->isBackUINode() || p->isScene());
}

const char* nameOf(eng::Node* n) { return n ? n->getName().c_str() : ""; }

}  // namespace

LHPhysicsProtocol::LHPhysicsProtocol() = default;

LHPhysicsProtocol::~LHPhysicsProtocol() {
    // Only plain members of the node are used from here on: its own parts are gone.
    shouldRemoveBody();
}

// The casts cannot succeed while this base is being constructed, as the object is not yet a node
// then. They are made at first use and kept; one that gave null is tried again on the next call.
bool LHPhysicsProtocol::bindNode() {
    if (!node_) node_ = dynamic_cast<eng::Node*>(this);
    if (!nodeProtocol_) nodeProtocol_ = dynamic_cast<LHNodeProtocol*>(this);
    return node_ != nullptr;
}

eng::Node* LHPhysicsProtocol::LHGetNode(LHPhysicsProtocol* protocol) { return dynamic_cast<eng::Node*>(protocol); }

b2Body* LHPhysicsProtocol::LHGetBox2dBody(eng::Node* node) {
    LHPhysicsProtocol* p = dynamic_cast<LHPhysicsProtocol*>(node);
    return p ? p->body_ : nullptr;
}

// --- Space ---

eng::Node* LHPhysicsProtocol::rootLayer() const {
    eng::Node* parent = node_ ? node_->getParent() : nullptr;
    // A kept layer is trusted only if it is still among the ancestors. It is compared by address
    // and not dereferenced, so a layer that has been deleted does no harm here. A null result is
    // not reused: the search below runs again.
    if (layerKnown_ && layer_) {
        for (eng::Node* p = parent; p; p = p->getParent()) {
            if (p == layer_) return layer_;
        }
    }
    layerKnown_ = true;
    layer_ = nullptr;
    for (eng::Node* p = parent; p; p = p->getParent()) {
        if (isRootLayer(p)) return layer_ = p;
    }
    return nullptr;
}

eng::AffineTransform LHPhysicsProtocol::parentToLayer(eng::Node* layer) const {
    eng::AffineTransform t;
    // Starts at the parent, so the node's own transform is left to the caller, and stops short of
    // the layer, whose own transform does not count in its space. Without a layer the walk goes up
    // to the top.
    for (eng::Node* p = node_->getParent(); p && p != layer; p = p->getParent()) t = t.then(p->getNodeToParentTransform());
    return t;
}

float LHPhysicsProtocol::rotationBelowLayer(eng::Node* layer, bool includeSelf) const {
    // Sums degrees: a node at 30 under a parent at 15 gives 45, or 15 without the node itself.
    float r = includeSelf ? node_->getRotation() : 0.0f;
    for (eng::Node* p = node_->getParent(); p && p != layer; p = p->getParent()) r += p->getRotation();
    return r;
}

eng::Vec2 LHPhysicsProtocol::worldScale() const {
    if (!node_) return eng::Vec2(1, 1);
    eng::Node* layer = rootLayer();
    // Signs are kept, so a flip survives: 2 under a parent at -0.5 gives -1. The layer's own scale
    // is left out.
    eng::Vec2 s(node_->getScaleX(), node_->getScaleY());
    for (eng::Node* p = node_->getParent(); p && p != layer; p = p->getParent()) {
        s.x *= p->getScaleX();
        s.y *= p->getScaleY();
    }
    return s;
}

eng::Node* LHPhysicsProtocol::assetParent() {
    // The search begins with the node itself. The loop ends at a node without a parent, so the
    // topmost node is not returned even if it is an asset.
    for (eng::Node* n = node_ ? node_ : dynamic_cast<eng::Node*>(this); n && n->getParent(); n = n->getParent()) {
        LHNodeProtocol* p = LHNodeProtocol::LHGetNodeProtocol(n);
        if (p && p->isAsset()) return n;
    }
    return nullptr;
}

// --- Building ---

void LHPhysicsProtocol::loadPhysicsFromDictionary(LHDictionary* dict, LHScene* scene) {
    if (!dict) return;
    loadPhysicsFromValueMap(LHUtils::Dictionary_To_ValueMap(dict), scene);
}

void LHPhysicsProtocol::loadPhysicsFromValueMap(const eng::ValueMap& map, LHScene* scene) {
    // A node gets one body: a second load changes nothing. Box2D cannot create bodies while the
    // world is locked, and such a load is dropped, not put off.
    if (!bindNode() || !scene || body_) return;
    LHBox2dWorld* world = scene->getBox2dWorld();
    if (!world || world->IsLocked()) return;

    // 1. Kind; coins always use their sprite-sheet body.
    int kind = LHPhysicsValues::has(map, "shape") ? LHPhysicsValues::integer(map, "shape") : kEditorBody;
    if (nodeProtocol_ && (nodeProtocol_->containsTag("COIN") || nodeProtocol_->containsTag("COINL"))) kind = kEditorBody;

    // 2-3. The body, where the node stands.
    int type = LHPhysicsValues::integer(map, "type");
    if (type < 0 || type > 2) {
        LHUtils::printMessage("\nERROR: Body type %d of node \"%s\" is not 0, 1 or 2; it is made static.\n", type,
                              nameOf(node_));
        type = 0;
    }
    eng::Node* layer = rootLayer();
    eng::AffineTransform toLayer = node_->getNodeToParentTransform().then(parentToLayer(layer));
    const eng::Size& cs = node_->getContentSize();
    // The body's origin is the centre of the content, wherever the node's anchor point is;
    // syncNodeToBody undoes this shift.
    eng::Vec2 centre = toLayer.apply(eng::Vec2(cs.width * 0.5f, cs.height * 0.5f));
    b2BodyDef def;
    def.type = static_cast<b2BodyType>(type);
    def.position.Set(LHPhysicsValues::sane(centre.x / kPtm, LHPhysicsValues::kMaxMeters),
                     LHPhysicsValues::sane(centre.y / kPtm, LHPhysicsValues::kMaxMeters));
    // Nodes turn clockwise in degrees and Box2D counter-clockwise in radians: a rotation of 90
    // becomes about -1.571.
    def.angle = LHPhysicsValues::sane(-rotationBelowLayer(layer, true) * kDegToRad, 1.0e6f);
    def.awake = true;
    def.allowSleep = true;
    def.enabled = true;
    def.fixedRotation = false;
    def.bullet = false;
    // The way back from a body to its node. It has to be zeroed before the node goes while the
    // body lives on.
    def.userData.pointer = reinterpret_cast<uintptr_t>(node_);
    body_ = world->CreateBody(&def);
    world_ = world;
    syncedValid_ = false;
    if (!body_) {
        world_ = nullptr;
        return;
    }
    body_->SetFixedRotation(LHPhysicsValues::flag(map, "fixedRotation"));
    body_->SetGravityScale(LHPhysicsValues::number(map, "gravityScale"));
    body_->SetSleepingAllowed(LHPhysicsValues::flag(map, "allowSleep"));
    body_->SetBullet(LHPhysicsValues::flag(map, "bullet"));
    body_->SetAngularDamping(LHPhysicsValues::nonNegative(LHPhysicsValues::number(map, "angularDamping")));
    body_->SetLinearDamping(LHPhysicsValues::nonNegative(LHPhysicsValues::number(map, "linearDamping")));
    // Box2D ignores velocities set on a static body.
    if (body_->GetType() != b2_staticBody) {
        body_->SetAngularVelocity(LHPhysicsValues::sane(LHPhysicsValues::number(map, "angularVelocity"), 1.0e4f));
        eng::Vec2 v = LHPhysicsValues::point(map, "linearVelocity");
        // The y is negated to fit Box2D's y up: (3, 4) in the map becomes (3, -4).
        body_->SetLinearVelocity(b2Vec2(LHPhysicsValues::sane(v.x, 1.0e4f), LHPhysicsValues::sane(-v.y, 1.0e4f)));
    }

    // 4. Size in metres at the node's world scale.
    eng::Vec2 ws = worldScale();
    // Records the scale the fixtures are built at; updatePhysicsScale works out its ratios from
    // it.
    scale_.Set(ws.x, ws.y);
    // A flipped node gives a negative size here, as the sign of the scale is kept.
    b2Vec2 size(cs.width / kPtm * ws.x, cs.height / kPtm * ws.y);

    // 5. Fixtures.
    buildFixtures(map, scene, kind, size);
}

// Makes fixtures on body_ according to kind. Most kinds give one LHBodyShape, kept at the end; an
// editor body gives one for each usable entry of its list. A kind that does not suit the node
// leaves the body in place without fixtures.
void LHPhysicsProtocol::buildFixtures(const eng::ValueMap& map, LHScene* scene, int kind, const b2Vec2& size) {
    const eng::ValueMap& fixture = LHPhysicsValues::map(map, "genericFixture");
    LHBodyShape* shape = nullptr;
    switch (kind) {
        case kRectangle:
            shape = LHBodyShape::createRectangleWithDictionary(fixture, body_, size);
            break;
        case kCircle:
            shape = LHBodyShape::createCircleWithDictionary(fixture, body_, size);
            break;
        case kPolygon:
            if (nodeProtocol_ && nodeProtocol_->isShape()) {
                shape = LHBodyShape::createWithDictionaryAndTriangles(fixture, bodyTriangles(), body_, scale_);
            } else {
                LHUtils::printMessage("\nERROR: Node \"%s\" is not a shape; its polygon body gets no fixtures.\n",
                                      nameOf(node_));
            }
            break;
        case kChain:
            if (nodeProtocol_ && (nodeProtocol_->isBezier() || nodeProtocol_->isShape())) {
                shape = LHBodyShape::createChainWithDictionaryAndPoints(fixture, bodyChainPoints(),
                                                                        nodeProtocol_->isShape(), body_, scale_);
            } else {
                LHUtils::printMessage(
                    "\nERROR: Node \"%s\" is neither a curve nor a shape; its chain body gets no fixtures.\n",
                    nameOf(node_));
            }
            break;
        case kOval:
            shape = LHBodyShape::createWithDictionary(fixture, LHPhysicsValues::vector(map, "ovalShape"), body_, scale_);
            break;
        case kTraced: {
            const std::string& uuid = LHPhysicsValues::text(map, "fixtureUUID");
            // The scene's traced fixtures come first; the enclosing asset is asked only when the
            // scene has none under this uuid.
            LHArray* traced = scene->tracedFixturesWithUUID(uuid);
            if (!traced) {
                if (auto* asset = dynamic_cast<LHAsset*>(assetParent())) traced = asset->tracedFixturesWithUUID(uuid);
            }
            if (!traced) {
                LHUtils::printMessage("\nERROR: No traced fixtures \"%s\" for node \"%s\".\n", uuid.c_str(),
                                      nameOf(node_));
                break;
            }
            shape = LHBodyShape::createWithDictionary(fixture, LHUtils::Array_To_ValueVector(traced), body_, scale_);
            break;
        }
        case kEditorBody: {
            auto* sprite = dynamic_cast<LHSprite*>(node_);
            // Editor bodies are looked up by sprite frame and image, so another kind of node gets
            // no fixtures, and no message.
            if (!sprite) break;
            const eng::Value& info =
                scene->getEditorBodyInfoForSpriteName(sprite->getSpriteFrameName(), sprite->getImageFilePath());
            if (info.getType() != eng::Value::Type::MAP) break;
            float contentScale = eng::Director::getInstance()->getContentScaleFactor();
            for (const eng::Value& s : LHPhysicsValues::vector(info.asValueMap(), "shapes")) {
                if (s.getType() != eng::Value::Type::MAP) continue;
                if (LHBodyShape* made = LHBodyShape::createEditorShape(s.asValueMap(), body_, scale_, contentScale)) {
                    shapes_.emplace_back(made);
                }
            }
            break;
        }
        default:
            LHUtils::printMessage("\nERROR: Unknown physics shape %d for node \"%s\"; the body gets no fixtures.\n",
                                  kind, nameOf(node_));
            break;
    }
    // shapes_ keeps the records that the fixtures' user data refers to, until releaseShapes clears
    // both.
    if (shape) shapes_.emplace_back(shape);
}

void LHPhysicsProtocol::adoptBody(b2Body* body, LHBox2dWorld* world, LHBodyShape* shape) {
    bindNode();
    // Removing the old body also takes the joint nodes attached to it out of the scene. The new
    // body's user data is left as the caller made it.
    if (body_) removeBody();
    body_ = body;
    world_ = world;
    syncedValid_ = false;
    if (shape) shapes_.emplace_back(shape);
    // The adopted fixtures count as built at the present scale, so only later scale changes alter
    // them.
    eng::Vec2 ws = worldScale();
    scale_.Set(ws.x, ws.y);
}

void LHPhysicsProtocol::worldGone(b2Body* body) {
    if (body != body_) return;
    // Walks the body's fixtures, so the body must still be valid during this call. The body itself
    // is not destroyed here.
    releaseShapes();
    body_ = nullptr;
    world_ = nullptr;
}

// --- Node and body in step ---

void LHPhysicsProtocol::updatePhysicsTransform() {
    if (!body_ || !node_) return;
    // Box2D does not allow SetTransform during a step. The flag makes the next syncNodeToBody come
    // back here.
    if (world_->IsLocked()) {
        transformPending_ = true;
        return;
    }
    transformPending_ = false;
    eng::Node* layer = rootLayer();
    eng::AffineTransform toLayer = node_->getNodeToParentTransform().then(parentToLayer(layer));
    const eng::Size& cs = node_->getContentSize();
    eng::Vec2 centre = toLayer.apply(eng::Vec2(cs.width * 0.5f, cs.height * 0.5f));
    b2Vec2 p(LHPhysicsValues::sane(centre.x / kPtm, LHPhysicsValues::kMaxMeters),
             LHPhysicsValues::sane(centre.y / kPtm, LHPhysicsValues::kMaxMeters));
    float angle = LHPhysicsValues::sane(-rotationBelowLayer(layer, true) * kDegToRad, 1.0e6f);
    body_->SetTransform(p, angle);
    // SetTransform does not wake a sleeping body, which would otherwise hang where it was put.
    body_->SetAwake(true);
    syncedValid_ = false;
}

void LHPhysicsProtocol::syncNodeToBody() {
    // Needs a body and a node. Flagged changes go first: a pending transform means the node holds
    // the newer place, so it is pushed to the body and the copy back is skipped, which would
    // overwrite it.
    if (scalePending_) updatePhysicsScale();
    if (transformPending_) {
        updatePhysicsTransform();
        return;
    }
    const b2Transform& xf = body_->GetTransform();
    eng::Node* parent = node_->getParent();
    // Exact comparison is enough, as these are stored copies of the same values. Both sides are
    // checked, so a node moved by other code is also put back on its body.
    if (syncedValid_ && parent == syncedParent_ && xf.p == synced_.p && xf.q.s == synced_.q.s &&
        xf.q.c == synced_.q.c && node_->getPosition() == syncedPosition_ && node_->getRotation() == syncedRotation_) {
        return;  // neither moved since the last copy
    }
    const b2Vec2& bp = xf.p;
    eng::Node* layer = rootLayer();
    float rotation = -(body_->GetAngle() * kRadToDeg);
    eng::Vec2 q(bp.x * kPtm, bp.y * kPtm);
    // Directly under the layer the body's place already is in the parent's space; deeper down the
    // ancestors' transforms are undone.
    if (parent != layer) {
        q = parentToLayer(layer).inverse().apply(q);
        rotation -= rotationBelowLayer(layer, false);
    }
    // The centre stands on the body; the position is the anchor's place around it.
    const eng::Vec2& a = node_->getAnchorPointInPoints();
    const eng::Size& cs = node_->getContentSize();
    // Vector from anchor to centre, before scale and rotation. A 100 by 60 node anchored at its
    // lower left corner has (50, 30): unrotated at scale 1 its position is the centre minus (50,
    // 30), and at 90 degrees clockwise the centre minus (30, -50).
    eng::Vec2 d(cs.width * 0.5f - a.x, cs.height * 0.5f - a.y);
    if (d.x != 0.0f || d.y != 0.0f) {
        float r = rotation * kDegToRad, c = std::cos(r), s = std::sin(r);
        float sx = node_->getScaleX(), sy = node_->getScaleY();
        q.x -= c * sx * d.x + s * sy * d.y;
        q.y -= -s * sx * d.x + c * sy * d.y;
    }
    // Leaves both the node and the stored copy untouched, so the next call tries again.
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(rotation)) return;
    if (q.x != node_->getPositionX() || q.y != node_->getPositionY()) updatePosition(q);
    if (rotation != node_->getRotation()) updateRotation(rotation);
    synced_ = xf;
    // Read back from the node, not taken from q, so that the next comparison is with just what the
    // getters return.
    syncedPosition_ = node_->getPosition();
    syncedRotation_ = node_->getRotation();
    syncedParent_ = parent;
    syncedValid_ = true;
}

// The node's content placed by the body alone, in layer points. Node scale does not enter into it,
// and without a body or node the result is a default transform.
eng::AffineTransform LHPhysicsProtocol::absoluteTransform() {
    eng::AffineTransform t;
    if (!body_ || !node_) return t;
    const b2Vec2& p = body_->GetPosition();
    float c = std::cos(body_->GetAngle()), s = std::sin(body_->GetAngle());
    const eng::Size& cs = node_->getContentSize();
    // rotate about the origin (counter-clockwise, y up), after moving the centre there
    t.a = c;
    t.b = s;
    t.c = -s;
    t.d = c;
    // Puts the content's centre, not its corner, on the body: at angle 0 a node 100 wide gets the
    // body's x in points minus 50.
    t.tx = p.x * kPtm - (c * cs.width * 0.5f - s * cs.height * 0.5f);
    t.ty = p.y * kPtm - (s * cs.width * 0.5f + c * cs.height * 0.5f);
    return t;
}

// --- Rescaling ---

bool LHPhysicsProtocol::rescaleFixture(b2Fixture* f, const b2Vec2& o, const b2Vec2& n) {
    // Old coordinates are divided by the old scale and multiplied by the new: 3 at scale 2 becomes
    // 1.5 at scale 1. An old scale of 0 leaves them as they are, which avoids dividing by zero.
    auto sx = [&](float x) { return o.x == n.x || o.x == 0.0f ? x : x / o.x * n.x; };
    auto sy = [&](float y) { return o.y == n.y || o.y == 0.0f ? y : y / o.y * n.y; };
    LHBodyShape* record = LHBodyShape::shapeForb2Fixture(f);
    LHBodyShape::FixtureKeys keys;
    // Taken from the live fixture and not from the level data, so changes made during play survive
    // the rebuild.
    keys.density = f->GetDensity();
    keys.friction = f->GetFriction();
    keys.restitution = f->GetRestitution();
    keys.sensor = f->IsSensor();
    keys.category = f->GetFilterData().categoryBits;
    keys.mask = f->GetFilterData().maskBits;
    // The whole filter is kept because the keys filled in above leave out the group index.
    b2Filter filter = f->GetFilterData();
    b2Body* body = f->GetBody();
    b2Fixture* made = nullptr;
    switch (f->GetType()) {
        case b2Shape::e_polygon: {
            auto* poly = static_cast<b2PolygonShape*>(f->GetShape());
            std::vector<b2Vec2> v;
            for (int i = 0; i < poly->m_count; ++i) v.emplace_back(sx(poly->m_vertices[i].x), sy(poly->m_vertices[i].y));
            // Mirroring one axis turns the order of the vertices round, so they are reversed. From
            // (1, 1) to (-1, 1) needs it; (-1, -1) is a half turn and does not. The next line
            // covers the way back, and at most one of the two applies.
            if ((n.x < 0) != (n.y < 0) && (o.x < 0) == (o.y < 0)) std::reverse(v.begin(), v.end());
            if ((n.x < 0) == (n.y < 0) && (o.x < 0) != (o.y < 0)) std::reverse(v.begin(), v.end());
            // If the points fail in this order the opposite one is tried. When both fail, the old
            // fixture stays.
            if (!LHBodyShape::LHValidateCentroid(v.data(), static_cast<int>(v.size()))) {
                std::reverse(v.begin(), v.end());
                if (!LHBodyShape::LHValidateCentroid(v.data(), static_cast<int>(v.size()))) return false;
            }
            b2PolygonShape shape;
            shape.Set(v.data(), static_cast<int32>(v.size()));
            if (!record) return false;
            made = record->addFixture(body, shape, keys, f);
            break;
        }
        case b2Shape::e_circle: {
            auto* circle = static_cast<b2CircleShape*>(f->GetShape());
            // A circle cannot become an ellipse, so its radius follows the x scale alone: radius 2
            // going from scale 1 to -1.5 becomes 3. Its centre follows both axes.
            float r = std::fabs(o.x == 0.0f ? circle->m_radius : circle->m_radius / o.x * n.x);
            // Written as negated comparisons so that a NaN radius is refused too.
            if (!(r > 0.5f * b2_linearSlop) || !(r <= LHPhysicsValues::kMaxMeters) || !record) return false;
            b2CircleShape shape;
            shape.m_radius = r;
            shape.m_p.Set(sx(circle->m_p.x), sy(circle->m_p.y));
            made = record->addFixture(body, shape, keys, f);
            break;
        }
        case b2Shape::e_chain: {
            auto* chain = static_cast<b2ChainShape*>(f->GetShape());
            if (!record || chain->m_count < 2) return false;
            std::vector<b2Vec2> v;
            for (int i = 0; i < chain->m_count; ++i) v.emplace_back(sx(chain->m_vertices[i].x), sy(chain->m_vertices[i].y));
            // A closed chain stores its first vertex twice, so a triangle has four. The copy is
            // dropped because addChain is told separately that this is a loop.
            bool loop = chain->m_count >= 4 && chain->m_vertices[0] == chain->m_vertices[chain->m_count - 1];
            if (loop) v.pop_back();
            // Both directions are rebuilt from this one; its twin is dropped by the caller.
            int count = record->addChain(body, v, loop, keys);
            if (count == 0) return false;
            f->GetBody()->DestroyFixture(f);
            return true;
        }
        default:
            return false;  // edges stay as they are
    }
    if (!made) return false;
    made->SetFilterData(filter);
    // The old fixture goes last: its shape is read up to here, and a rebuild that fails leaves it
    // in use.
    body->DestroyFixture(f);
    return true;
}

void LHPhysicsProtocol::updatePhysicsScale() {
    if (!body_ || !node_) return;
    if (world_->IsLocked()) {
        scalePending_ = true;
        return;
    }
    scalePending_ = false;
    eng::Vec2 ws = worldScale();
    b2Vec2 n(ws.x, ws.y);
    // A scale this close to zero would flatten the fixtures beyond recovery. scale_ stays at the
    // last applied value, so going from 1 through 0 to 2 ends as one change from 1 to 2. NaN fails
    // the comparisons as well.
    if (!(std::fabs(n.x) >= 0.01f) || !(std::fabs(n.y) >= 0.01f) || !std::isfinite(n.x) || !std::isfinite(n.y)) return;
    if (n == scale_) return;
    // A copy of the list, because rescaling adds and destroys fixtures of this same body.
    std::vector<b2Fixture*> fixtures;
    for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) fixtures.push_back(f);
    // A chain is stored as two fixtures of opposite direction: rebuild one pair per record.
    std::vector<std::pair<LHBodyShape*, bool>> chainsDone;
    for (b2Fixture* f : fixtures) {
        if (f->GetType() == b2Shape::e_chain) {
            LHBodyShape* record = LHBodyShape::shapeForb2Fixture(f);
            auto done = std::find_if(chainsDone.begin(), chainsDone.end(),
                                     [&](const std::pair<LHBodyShape*, bool>& c) { return c.first == record; });
            if (done != chainsDone.end()) {
                // The twin goes only if the first of the pair was rebuilt; otherwise both old
                // directions stay.
                if (done->second) body_->DestroyFixture(f);
                continue;
            }
            chainsDone.emplace_back(record, rescaleFixture(f, scale_, n));
            continue;
        }
        rescaleFixture(f, scale_, n);
    }
    scale_ = n;
}

// --- Removal ---

std::vector<eng::Node*> LHPhysicsProtocol::jointList() {
    std::vector<eng::Node*> list;
    if (!body_) return list;
    // Joints whose user data is zero have been let go by their node and are skipped.
    for (b2JointEdge* e = body_->GetJointList(); e; e = e->next) {
        if (auto* n = reinterpret_cast<eng::Node*>(e->joint->GetUserData().pointer)) list.push_back(n);
    }
    return list;
}

void LHPhysicsProtocol::removeAllAttachedJoints() {
    // Holding references keeps the nodes alive through the loop, since leaving the parent may drop
    // the last other one. The list is gathered first because removing joints changes the body's
    // own joint list.
    std::vector<eng::RefPtr<eng::Node>> joints;
    for (eng::Node* n : jointList()) joints.emplace_back(n);
    for (auto& n : joints) {
        // Marks the joint node as detached before it leaves the scene, so a later visit or
        // lateLoading does not search for its nodes and make the joint again.
        if (auto* jp = dynamic_cast<LHJointsProtocol*>(n.get())) jp->connectedNodeGone();
        if (n->getParent()) n->removeFromParent();
    }
}

void LHPhysicsProtocol::releaseShapes() {
    if (body_) {
        // The fixtures outlive their records here, so their pointers are zeroed before the records
        // are dropped.
        for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) f->GetUserData().pointer = 0;
    }
    shapes_.clear();
}

void LHPhysicsProtocol::removeBody() {
    if (!body_ || !world_) return;
    b2Body* body = body_;
    LHBox2dWorld* world = world_;
    // Joints and shapes are handled while body_ is still set, as both calls read it. The fields
    // are cleared before the body is destroyed, so a worldGone call for it no longer matches.
    removeAllAttachedJoints();
    releaseShapes();
    body->GetUserData().pointer = 0;
    body_ = nullptr;
    world_ = nullptr;
    transformPending_ = scalePending_ = false;
    world->destroyBodySafely(body);
}

void LHPhysicsProtocol::shouldRemoveBody() {
    if (!body_) return;
    if (nodeProtocol_ && nodeProtocol_->isB2WorldDirty()) {
        // The world goes next; only make sure it never names this node again.
        releaseShapes();
        body_->GetUserData().pointer = 0;
        body_ = nullptr;
        world_ = nullptr;
        return;
    }
    // Contacts still waiting to be handled could name this node, so they are dropped before its
    // body goes.
    if (world_ && world_->getOwner()) world_->getOwner()->removeScheduledContactsWithNode(node_);
    removeBody();
}
