// LHRevoluteJointNode: "nodeType" "LHRevoluteJoint". A revolute joint about anchor A, with optional angle limits and motor (level angles in
// degrees clockwise, motor speed in turns per second).
#pragma once

#include "game/levels/physics/LHJointNode.h"

class LHRevoluteJointNode : public LHJointNode {
public:
    static LHRevoluteJointNode* nodeWithDictionary(LHDictionary* dict, eng::Node* parent) { return createNode<LHRevoluteJointNode>(dict, parent); }
    bool isRevoluteJointNode() const override { return true; }
    const char* getNodeTypeName() const override { return "LHRevoluteJoint"; }

protected:
    void readJointKeys(LHDictionary* dict) override;
    b2Joint* createJoint(LHBox2dWorld* world, b2Body* a, b2Body* b, const b2Vec2& anchorA,
                         const b2Vec2& anchorB) override;

private:
    bool enableLimit_ = false, enableMotor_ = false;
    float lowerAngle_ = 0.0f, upperAngle_ = 0.0f, maxMotorTorque_ = 0.0f, motorSpeed_ = 0.0f;
};
