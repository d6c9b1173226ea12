/*
 * Keeps the limits and motor of a hinge in level units while loading and converts them to Box2D's
 * counter-clockwise radians when the joint is made. Initialize records the bodies' relative angle
 * at that time, and the limits count from it.
 */
#include "game/levels/physics/LHRevoluteJointNode.h"

#include <algorithm>
#include "game/levels/LHDictionary.h"
#include "game/levels/LHNodeTypeRegistry.h"
#include "game/levels/LHScene.h"
#include "game/levels/physics/LHBox2dWorld.h"
#include "game/levels/physics/LHPhysicsValues.h"

LH_REGISTER_JOINT_NODE_TYPE("LHRevoluteJoint", LHRevoluteJointNode)

void LHRevoluteJointNode::readJointKeys(LHDictionary* dict) {
    enableLimit_ = dict->boolForKey("enableLimit");
    enableMotor_ = dict->boolForKey("enableMotor");
    lowerAngle_ = LHPhysicsValues::sane(dict->floatForKey("lowerAngle"), 1.0e6f);
    upperAngle_ = LHPhysicsValues::sane(dict->floatForKey("upperAngle"), 1.0e6f);
    maxMotorTorque_ = LHPhysicsValues::nonNegative(dict->floatForKey("maxMotorTorque"));
    motorSpeed_ = LHPhysicsValues::sane(dict->floatForKey("motorSpeed"), 1.0e4f);
}

b2Joint* LHRevoluteJointNode::createJoint(LHBox2dWorld* world, b2Body* a, b2Body* b, const b2Vec2& anchorA, const b2Vec2& anchorB) {
    b2RevoluteJointDef def;
    def.Initialize(a, b, anchorA);
    // The change of direction swaps the ends, hence the sorting: -30 and 90 degrees become 30 and
    // -90, so the range runs from -90 to 30, in radians.
    float l = -lowerAngle_ * 0.017453292f, u = -upperAngle_ * 0.017453292f;
    def.lowerAngle = std::min(l, u);
    def.upperAngle = std::max(l, u);
    def.enableLimit = enableLimit_;
    def.enableMotor = enableMotor_;
    def.maxMotorTorque = maxMotorTorque_;
    // Half a turn per second clockwise becomes -0.5 × 360 × 0.01745, about -3.14 radians per
    // second.
    def.motorSpeed = -motorSpeed_ * 360.0f * 0.017453292f;
    def.collideConnected = getCollideConnected();
    (void)anchorB;
    return world->CreateJoint(&def);
}
