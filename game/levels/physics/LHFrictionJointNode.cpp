/*
 * Builds a Box2D friction joint from the force and torque limits that readJointKeys stores; with
 * both at 0 the joint resists nothing.
 */
#include "game/levels/physics/LHFrictionJointNode.h"

#include "game/levels/LHDictionary.h"
#include "game/levels/LHNodeTypeRegistry.h"
#include "game/levels/LHScene.h"
#include "game/levels/physics/LHBox2dWorld.h"
#include "game/levels/physics/LHPhysicsValues.h"

LH_REGISTER_JOINT_NODE_TYPE("LHFrictionJoint", LHFrictionJointNode)

void LHFrictionJointNode::readJointKeys(LHDictionary* dict) {
    maxForce_ = LHPhysicsValues::nonNegative(dict->floatForKey("maxForce"));
    maxTorque_ = LHPhysicsValues::nonNegative(dict->floatForKey("maxTorque"));
}

b2Joint* LHFrictionJointNode::createJoint(LHBox2dWorld* world, b2Body* a, b2Body* b, const b2Vec2& anchorA, const b2Vec2& anchorB) {
    b2FrictionJointDef def;
    // Friction needs a single world point, from which Initialize derives the local anchors of both
    // bodies, hence anchorB goes unused.
    def.Initialize(a, b, anchorA);
    // An upper limit, not a constant push: 5 N slows a 2 kg body against a static one by at most
    // 2.5 m/s each second.
    def.maxForce = maxForce_;
    def.maxTorque = maxTorque_;
    def.collideConnected = getCollideConnected();
    (void)anchorB;
    return world->CreateJoint(&def);
}
