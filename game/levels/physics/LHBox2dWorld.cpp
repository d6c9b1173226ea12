/*
 * Destroys bodies and joints of the level's world in an order that leaves no dangling pointers,
 * and tells the nodes that held them. Requests made while the world is locked are parked in two
 * lists, which flushDeferred empties after the step. Joints can go in two ways, directly through
 * destroyJointNow or with their body through SayGoodbye, and both tell the node and drop the joint
 * from the waiting list.
 */
#include "game/levels/physics/LHBox2dWorld.h"

#include <algorithm>

#include "engine/scene/Node.h"
#include "game/levels/physics/LHJointsProtocol.h"
#include "game/levels/physics/LHPhysicsProtocol.h"

LHBox2dWorld::LHBox2dWorld(const b2Vec2& gravity, LHScene* scene, LHGameWorldPhysics* owner)
    : b2World(gravity), scene_(scene), owner_(owner) {
    SetAllowSleeping(true);
    SetContinuousPhysics(true);
    SetDestructionListener(this);
}

LHBox2dWorld::~LHBox2dWorld() {
    SetDestructionListener(nullptr);
    SetContactListener(nullptr);
    // Joints and bodies still exist here; the b2World destructor frees them afterwards. GetNext is
    // read after the node was told, so jointGone and worldGone must not destroy what they are
    // given.
    for (b2Joint* j = GetJointList(); j; j = j->GetNext()) tellJointNodeGone(j);
    for (b2Body* b = GetBodyList(); b; b = b->GetNext()) {
        auto* node = reinterpret_cast<eng::Node*>(b->GetUserData().pointer);
        b->GetUserData().pointer = 0;
        if (LHPhysicsProtocol* p = dynamic_cast<LHPhysicsProtocol*>(node)) p->worldGone(b);
    }
}

void LHBox2dWorld::tellJointNodeGone(b2Joint* joint) {
    auto* node = reinterpret_cast<eng::Node*>(joint->GetUserData().pointer);
    // Cleared before the call, so a node is told once even if the same joint comes through here
    // again.
    joint->GetUserData().pointer = 0;
    if (LHJointsProtocol* p = dynamic_cast<LHJointsProtocol*>(node)) p->jointGone(joint);
}

void LHBox2dWorld::destroyGearsCoupling(b2Joint* joint) {
    if (joint->GetType() != e_revoluteJoint && joint->GetType() != e_prismaticJoint) return;
    // Collected first, because destroying a gear changes the list being walked. Gears themselves
    // return at the type check above, so the recursion through destroyJointNow stops there.
    std::vector<b2Joint*> gears;
    for (b2Joint* j = GetJointList(); j; j = j->GetNext()) {
        if (j->GetType() != e_gearJoint) continue;
        auto* gear = static_cast<b2GearJoint*>(j);
        if (gear->GetJoint1() == joint || gear->GetJoint2() == joint) gears.push_back(j);
    }
    for (b2Joint* g : gears) destroyJointNow(g);
}

void LHBox2dWorld::destroyJointNow(b2Joint* joint) {
    tellJointNodeGone(joint);
    deferredJoints_.erase(std::remove(deferredJoints_.begin(), deferredJoints_.end(), joint), deferredJoints_.end());
    // Must come before DestroyJoint, since a gear keeps pointers to both joints it couples.
    destroyGearsCoupling(joint);
    DestroyJoint(joint);
}

void LHBox2dWorld::destroyJointSafely(b2Joint* joint) {
    if (!joint) return;
    if (IsLocked()) {
        if (std::find(deferredJoints_.begin(), deferredJoints_.end(), joint) == deferredJoints_.end()) {
            deferredJoints_.push_back(joint);
        }
        return;
    }
    destroyJointNow(joint);
}

void LHBox2dWorld::destroyBodySafely(b2Body* body) {
    if (!body) return;
    if (IsLocked()) {
        // Out of every later report of this step; destroyed once the step is over.
        body->GetUserData().pointer = 0;
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) f->GetUserData().pointer = 0;
        if (std::find(deferredBodies_.begin(), deferredBodies_.end(), body) == deferredBodies_.end()) {
            deferredBodies_.push_back(body);
        }
        return;
    }
    // Gears first: Box2D would leave them pointing at the joints it frees with the body.
    std::vector<b2Joint*> attached;
    // Gear joints are left out because the loop below may free them, which would leave stale
    // pointers in attached.
    for (b2JointEdge* e = body->GetJointList(); e; e = e->next) {
        if (e->joint->GetType() != e_gearJoint) attached.push_back(e->joint);
    }
    for (b2Joint* j : attached) destroyGearsCoupling(j);
    DestroyBody(body);  // SayGoodbye tells the remaining joints' nodes
}

void LHBox2dWorld::flushDeferred() {
    if (IsLocked()) return;
    // The entry is popped before it is destroyed, and back() is read afresh each round, because
    // destroying one joint can also erase a waiting gear from the list.
    while (!deferredJoints_.empty()) {
        b2Joint* j = deferredJoints_.back();
        deferredJoints_.pop_back();
        destroyJointNow(j);
    }
    while (!deferredBodies_.empty()) {
        b2Body* b = deferredBodies_.back();
        deferredBodies_.pop_back();
        destroyBodySafely(b);
    }
}

void LHBox2dWorld::SayGoodbye(b2Joint* joint) {
    tellJointNodeGone(joint);
    // Box2D frees the joint right after this call; an entry left here would be destroyed a second
    // time by flushDeferred.
    deferredJoints_.erase(std::remove(deferredJoints_.begin(), deferredJoints_.end(), joint), deferredJoints_.end());
}
