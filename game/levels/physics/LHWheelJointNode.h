// LHWheelJointNode: "nodeType" "LHWheelJoint". A wheel joint: body B slides on a spring along "axis" through anchor A and turns freely,
// with an optional motor (speed in turns per second).
#pragma once

#include "game/levels/physics/LHJointNode.h"

class LHWheelJointNode : public LHJointNode {
public:
    static LHWheelJointNode* nodeWithDictionary(LHDictionary* dict, eng::Node* parent) { return createNode<LHWheelJointNode>(dict, parent); }
    bool isWheelJointNode() const override { return true; }
    const char* getNodeTypeName() const override { return "LHWheelJoint"; }

protected:
    void readJointKeys(LHDictionary* dict) override;
    b2Joint* createJoint(LHBox2dWorld* world, b2Body* a, b2Body* b, const b2Vec2& anchorA,
                         const b2Vec2& anchorB) override;

private:
    bool enableMotor_ = false;
    float frequency_ = 0.0f, dampingRatio_ = 0.0f, maxMotorForce_ = 0.0f, motorSpeed_ = 0.0f;
    eng::Vec2 axis_;
};
