/*
 * Translates Box2D's contact callbacks into LHContactInfo records for the owning
 * LHGameWorldPhysics. The nested listener forwards to the method of the same name, which fills the
 * shared scratch_ through fillContactInfo and passes it on only when that succeeds. A pre-solve
 * record goes straight on to the scene, while the owner copies the other kinds into its queues.
 * The next callback overwrites scratch_, so whoever needs the data later must copy it. The world
 * must outlive this object, whose destructor detaches the listener through it.
 */
#include "game/levels/physics/LHBox2dCollisionHandling.h"

#include <utility>

#include "engine/scene/Node.h"
#include "game/levels/LHScene.h"
#include "game/levels/physics/LHBodyShape.h"
#include "game/levels/physics/LHGameWorldPhysics.h"

// The b2ContactListener: forwards each callback that has both fixtures.
class LHBox2dCollisionHandling::Listener : public b2ContactListener {
public:
    explicit Listener(LHBox2dCollisionHandling* handling) : handling_(handling) {}
    void BeginContact(b2Contact* c) override {
        if (c->GetFixtureA() && c->GetFixtureB()) handling_->beginContact(c);
    }
    void EndContact(b2Contact* c) override {
        if (c->GetFixtureA() && c->GetFixtureB()) handling_->endContact(c);
    }
    void PreSolve(b2Contact* c, const b2Manifold* m) override {
        if (c->GetFixtureA() && c->GetFixtureB()) handling_->preSolve(c, m);
    }
    void PostSolve(b2Contact* c, const b2ContactImpulse* i) override {
        if (c->GetFixtureA() && c->GetFixtureB()) handling_->postSolve(c, i);
    }

private:
    LHBox2dCollisionHandling* handling_;
};

LHBox2dCollisionHandling::LHBox2dCollisionHandling(LHGameWorldPhysics* owner, b2World* world)
    : owner_(owner), world_(world), listener_(std::make_unique<Listener>(this)) {
    if (world_) world_->SetContactListener(listener_.get());
}

LHBox2dCollisionHandling::~LHBox2dCollisionHandling() {
    if (world_) world_->SetContactListener(nullptr);
}

b2Body* LHBox2dCollisionHandling::getBodyAFromContact(b2Contact* c) {
    b2Fixture* f = getFixtureAFromContact(c);
    return f ? f->GetBody() : nullptr;
}

b2Body* LHBox2dCollisionHandling::getBodyBFromContact(b2Contact* c) {
    b2Fixture* f = getFixtureBFromContact(c);
    return f ? f->GetBody() : nullptr;
}

eng::Node* LHBox2dCollisionHandling::getNodeAFromContact(b2Contact* c) {
    b2Body* b = getBodyAFromContact(c);
    // The body's user data must have been stored as an eng::Node*: reinterpret_cast adjusts
    // nothing, so a pointer to another base of the same object would come back wrong. A body
    // cleared by destroyBodySafely holds 0 and yields null.
    return b ? reinterpret_cast<eng::Node*>(b->GetUserData().pointer) : nullptr;
}

eng::Node* LHBox2dCollisionHandling::getNodeBFromContact(b2Contact* c) {
    b2Body* b = getBodyBFromContact(c);
    return b ? reinterpret_cast<eng::Node*>(b->GetUserData().pointer) : nullptr;
}

eng::Vec2 LHBox2dCollisionHandling::getPointFromContact(b2Contact* c) {
    // Sensor contacts have no manifold points, nor do contacts that end because the shapes
    // separated, so their records carry (0, 0).
    if (!c || c->GetManifold()->pointCount < 1) return eng::Vec2();
    b2WorldManifold m;
    c->GetWorldManifold(&m);
    return eng::Vec2(m.points[0].x * LHScene::kPointsPerMeter, m.points[0].y * LHScene::kPointsPerMeter);
}

bool LHBox2dCollisionHandling::fillContactInfo(b2Contact* c, LHContactInfo& info) {
    info.nodeA = info.nodeB = nullptr;
    info.nodeAShapeName.clear();
    info.nodeBShapeName.clear();
    info.nodeAShapeID = info.nodeBShapeID = 0;
    info.contactPoint = eng::Vec2();
    info.impulse = 0.0f;
    info.isBegin = false;
    info.contact = nullptr;
    eng::Node* a = getNodeAFromContact(c);
    eng::Node* b = getNodeBFromContact(c);
    // Leaves before either node is stored, so a caller sees both nodes or neither. This also drops
    // later reports of a body whose destruction is waiting for the end of the step, as its user
    // data is already 0.
    if (!a || !b || !a->getParent() || !b->getParent()) return false;
    info.nodeA = a;
    info.nodeB = b;
    LHBodyShape* sa = LHBodyShape::shapeForb2Fixture(getFixtureAFromContact(c));
    LHBodyShape* sb = LHBodyShape::shapeForb2Fixture(getFixtureBFromContact(c));
    // A fixture without an LHBodyShape still gets reported, under a fixed name for its side and
    // with id 0.
    if (sa) {
        info.nodeAShapeName = sa->getShapeName();
    } else {
        info.nodeAShapeName = "userShapeA";
    }
    if (sb) {
        info.nodeBShapeName = sb->getShapeName();
    } else {
        info.nodeBShapeName = "userShapeB";
    }
    info.nodeAShapeID = sa ? sa->getShapeID() : 0;
    info.nodeBShapeID = sb ? sb->getShapeID() : 0;
    info.contactPoint = getPointFromContact(c);
    info.contact = c;
    return true;
}

LHContactInfo LHBox2dCollisionHandling::getContactInfoForb2Contact(b2Contact* c) {
    LHContactInfo info;
    fillContactInfo(c, info);
    return info;
}

void LHBox2dCollisionHandling::preSolve(b2Contact* contact, const b2Manifold* oldManifold) {
    (void)oldManifold;
    if (!fillContactInfo(contact, scratch_)) return;
    owner_->schedulePreSolveContact(scratch_);
}

void LHBox2dCollisionHandling::postSolve(b2Contact* contact, const b2ContactImpulse* impulse) {
    if (!fillContactInfo(contact, scratch_)) return;
    // Takes the first manifold point only: with two points and normal impulses 3 and 5 the record
    // says 3.
    scratch_.impulse = impulse && impulse->count > 0 ? impulse->normalImpulses[0] : 0.0f;
    // Post-solve shares the begin queue, marked false. A touching pair can thus queue one begin
    // record with impulse 0, as the solver has not run yet, and then further records that carry
    // impulses.
    owner_->scheduleDidBeginContact(scratch_, false);
}

void LHBox2dCollisionHandling::beginContact(b2Contact* contact) {
    if (!fillContactInfo(contact, scratch_)) return;
    owner_->scheduleDidBeginContact(scratch_, true);
}

void LHBox2dCollisionHandling::endContact(b2Contact* contact) {
    if (!fillContactInfo(contact, scratch_)) return;
    owner_->scheduleDidEndContact(scratch_);
}
