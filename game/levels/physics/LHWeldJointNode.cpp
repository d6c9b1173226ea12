/*
 * Reads a weld joint's spring settings from the level dictionary and builds the Box2D joint from
 * them at anchor A.
 */
#include "game/levels/physics/LHWeldJointNode.h"

#include "game/levels/LHDictionary.h"
#include "game/levels/LHNodeTypeRegistry.h"
#include "game/levels/LHScene.h"
#include "game/levels/physics/LHBox2dWorld.h"
#include "game/levels/physics/LHPhysicsValues.h"

LH_REGISTER_JOINT_NODE_TYPE("LHWeldJoint", LHWeldJointNode)

void LHWeldJointNode::readJointKeys(LHDictionary* dict) {
    frequency_ = LHPhysicsValues::nonNegative(dict->floatForKey("frequency"), 1.0e4f);
    dampingRatio_ = LHPhysicsValues::nonNegative(dict->floatForKey("dampingRatio"), 1.0e4f);
}

b2Joint* LHWeldJointNode::createJoint(LHBox2dWorld* world, b2Body* a, b2Body* b, const b2Vec2& anchorA, const b2Vec2& anchorB) {
    b2WeldJointDef def;
    def.Initialize(a, b, anchorA);
    // Stiffness is derived from the frequency and the bodies' rotational inertia. Frequency 0
    // gives stiffness and damping 0, a rigid weld, whatever the damping ratio.
    b2AngularStiffness(def.stiffness, def.damping, frequency_, dampingRatio_, a, b);
    def.collideConnected = getCollideConnected();
    (void)anchorB;
    return world->CreateJoint(&def);
}
