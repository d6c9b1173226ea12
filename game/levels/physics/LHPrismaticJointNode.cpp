/*
 * Reads the limits, motor and axis of a sliding joint and hands them to Box2D. The joint is built
 * along the level's axis with x reversed and y kept, and the limits and motor speed change sign on
 * the way. These signs belong together: changing one alone would reverse part of the motion.
 */
#include "game/levels/physics/LHPrismaticJointNode.h"

#include <algorithm>
#include "game/levels/LHDictionary.h"
#include "game/levels/LHNodeTypeRegistry.h"
#include "game/levels/LHScene.h"
#include "game/levels/physics/LHBox2dWorld.h"
#include "game/levels/physics/LHPhysicsValues.h"

LH_REGISTER_JOINT_NODE_TYPE("LHPrismaticJoint", LHPrismaticJointNode)

void LHPrismaticJointNode::readJointKeys(LHDictionary* dict) {
    enableLimit_ = dict->boolForKey("enablePrismaticLimit");
    enableMotor_ = dict->boolForKey("enablePrismaticMotor");
    lower_ = LHPhysicsValues::sane(dict->floatForKey("lowerTranslation"));
    upper_ = LHPhysicsValues::sane(dict->floatForKey("upperTranslation"));
    maxMotorForce_ = LHPhysicsValues::nonNegative(dict->floatForKey("maxMotorForce"));
    motorSpeed_ = LHPhysicsValues::sane(dict->floatForKey("prismaticMotorSpeed"), 1.0e4f);
    eng::Vec2 axis = dict->pointForKey("axis");
    axis_ = eng::Vec2(LHPhysicsValues::sane(axis.x), LHPhysicsValues::sane(axis.y));
    numberOFButtons_ = 0;
}

b2Joint* LHPrismaticJointNode::createJoint(LHBox2dWorld* world, b2Body* a, b2Body* b, const b2Vec2& anchorA, const b2Vec2& anchorB) {
    b2Vec2 axis(-axis_.x, axis_.y);
    // Normalize scales the axis to length 1 in place, as Initialize expects, and returns 0 for an
    // axis too short to have a direction.
    if (axis.Normalize() < b2_epsilon) {
        reportMissing("its axis has no direction");
        return nullptr;
    }
    b2PrismaticJointDef def;
    def.Initialize(a, b, anchorA, axis);
    // Negating swaps the two ends, so they are sorted again: -64 and 32 points become 64 and -32,
    // which gives limits of -1 and 2 metres.
    float l = -lower_, u = -upper_;
    def.lowerTranslation = std::min(l, u) / LHScene::kPointsPerMeter;
    def.upperTranslation = std::max(l, u) / LHScene::kPointsPerMeter;
    def.enableLimit = enableLimit_;
    def.enableMotor = enableMotor_;
    def.maxMotorForce = maxMotorForce_;
    def.motorSpeed = -motorSpeed_;
    def.collideConnected = getCollideConnected();
    (void)anchorB;
    return world->CreateJoint(&def);
}
