/*
 * Builds a Box2D distance joint from the two values that readJointKeys stores. A frequency of 0
 * keeps the rigid length set by Initialize, and a positive one turns the joint into a spring.
 */
#include "game/levels/physics/LHDistanceJointNode.h"

#include <cfloat>

#include "game/levels/LHDictionary.h"
#include "game/levels/LHNodeTypeRegistry.h"
#include "game/levels/LHScene.h"
#include "game/levels/physics/LHBox2dWorld.h"
#include "game/levels/physics/LHPhysicsValues.h"

LH_REGISTER_JOINT_NODE_TYPE("LHDistanceJoint", LHDistanceJointNode)

void LHDistanceJointNode::readJointKeys(LHDictionary* dict) {
    frequency_ = LHPhysicsValues::nonNegative(dict->floatForKey("frequency"), 1.0e4f);
    dampingRatio_ = LHPhysicsValues::nonNegative(dict->floatForKey("dampingRatio"), 1.0e4f);
}

b2Joint* LHDistanceJointNode::createJoint(LHBox2dWorld* world, b2Body* a, b2Body* b, const b2Vec2& anchorA, const b2Vec2& anchorB) {
    b2DistanceJointDef def;
    def.Initialize(a, b, anchorA, anchorB);
    // Stiffness and damping depend on the bodies' masses. Two 2 kg bodies have a reduced mass of 1
    // kg, so 1 Hz with damping ratio 0.5 gives about 39.5 N/m and 6.28 N·s/m.
    if (frequency_ > 0.0f) {
        // A spring around the authored length, free of limits as it was before Box2D 2.4.
        b2LinearStiffness(def.stiffness, def.damping, frequency_, dampingRatio_, a, b);
        // Initialize sets both limits to the rest length, and with equal limits Box2D treats the
        // joint as rigid whatever its stiffness.
        def.minLength = 0.0f;
        def.maxLength = FLT_MAX;
    }
    def.collideConnected = getCollideConnected();
    return world->CreateJoint(&def);
}
