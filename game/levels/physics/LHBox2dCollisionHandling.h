// LHBox2dCollisionHandling: turns the world's contact callbacks into LHContactInfo records.
// Pre-solve goes to the scene at once, inside the step (it may disable the contact);
// begin, post-solve and end are queued in the game world's physics and delivered after the
// sub-step, when the scene may remove nodes. It never creates or destroys anything.
#pragma once

#include <memory>

#include <box2d/box2d.h>

#include "game/levels/physics/LHContactInfo.h"

class LHGameWorldPhysics;

class LHBox2dCollisionHandling {
public:
    // Installs its listener as world's contact listener.
    LHBox2dCollisionHandling(LHGameWorldPhysics* owner, b2World* world);
    // Detaches the listener.
    ~LHBox2dCollisionHandling();
    LHBox2dCollisionHandling(const LHBox2dCollisionHandling&) = delete;
    LHBox2dCollisionHandling& operator=(const LHBox2dCollisionHandling&) = delete;

    static b2Fixture* getFixtureAFromContact(b2Contact* c) { return c ? c->GetFixtureA() : nullptr; }
    static b2Fixture* getFixtureBFromContact(b2Contact* c) { return c ? c->GetFixtureB() : nullptr; }
    static b2Body* getBodyAFromContact(b2Contact* c);
    static b2Body* getBodyBFromContact(b2Contact* c);
    static eng::Node* getNodeAFromContact(b2Contact* c);
    static eng::Node* getNodeBFromContact(b2Contact* c);
    // Points; (0, 0) when the manifold has no point.
    static eng::Vec2 getPointFromContact(b2Contact* c);
    // Empty unless both nodes exist and have a parent.
    static LHContactInfo getContactInfoForb2Contact(b2Contact* c);
    // The same into out (reusing its strings' storage); false when it stays empty.
    static bool fillContactInfo(b2Contact* c, LHContactInfo& out);

    void preSolve(b2Contact* contact, const b2Manifold* oldManifold);
    void postSolve(b2Contact* contact, const b2ContactImpulse* impulse);
    void beginContact(b2Contact* contact);
    void endContact(b2Contact* contact);

private:
    class Listener;
    LHGameWorldPhysics* owner_;
    b2World* world_;
    std::unique_ptr<Listener> listener_;
    LHContactInfo scratch_;
};
