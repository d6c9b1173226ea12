/*
 * Reads a wheel joint's motor, spring and axis settings from the level dictionary, then builds the
 * Box2D joint from them once both bodies are known.
 */
#include "game/levels/physics/LHWheelJointNode.h"

#include "game/levels/LHDictionary.h"
#include "game/levels/LHNodeTypeRegistry.h"
#include "game/levels/LHScene.h"
#include "game/levels/physics/LHBox2dWorld.h"
#include "game/levels/physics/LHPhysicsValues.h"

LH_REGISTER_JOINT_NODE_TYPE("LHWheelJoint", LHWheelJointNode)

void LHWheelJointNode::readJointKeys(LHDictionary* dict) {
    enableMotor_ = dict->boolForKey("enableWheelMotor");
    frequency_ = LHPhysicsValues::nonNegative(dict->floatForKey("wheelFrequencyHz"), 1.0e4f);
    dampingRatio_ = LHPhysicsValues::nonNegative(dict->floatForKey("wheelDampingRatio"), 1.0e4f);
    maxMotorForce_ = LHPhysicsValues::nonNegative(dict->floatForKey("wheelMaxMotorForce"));
    motorSpeed_ = LHPhysicsValues::sane(dict->floatForKey("wheelMotorSpeed"), 1.0e4f);
    eng::Vec2 axis = dict->pointForKey("axis");
    axis_ = eng::Vec2(LHPhysicsValues::sane(axis.x), LHPhysicsValues::sane(axis.y));
}

b2Joint* LHWheelJointNode::createJoint(LHBox2dWorld* world, b2Body* a, b2Body* b, const b2Vec2& anchorA, const b2Vec2& anchorB) {
    b2Vec2 axis(-axis_.x, axis_.y);
    // Normalize returns the length before scaling, so a zero axis is caught here and no joint is
    // made.
    if (axis.Normalize() < b2_epsilon) {
        reportMissing("its axis has no direction");
        return nullptr;
    }
    b2WheelJointDef def;
    def.Initialize(a, b, anchorA, axis);
    def.enableMotor = enableMotor_;
    def.maxMotorTorque = maxMotorForce_;
    // Turns per second become radians per second: 0.5 * 360 * 0.017453292 is about 3.14.
    def.motorSpeed = motorSpeed_ * 360.0f * 0.017453292f;
    // Stiffness depends on the bodies' masses as well as the frequency; at frequency 0 it is 0 and
    // no spring resists sliding along the axis.
    b2LinearStiffness(def.stiffness, def.damping, frequency_, dampingRatio_, a, b);
    def.collideConnected = getCollideConnected();
    (void)anchorB;
    return world->CreateJoint(&def);
}
