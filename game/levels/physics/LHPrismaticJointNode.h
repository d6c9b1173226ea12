// LHPrismaticJointNode: "nodeType" "LHPrismaticJoint". A prismatic joint along "axis" through anchor A, with optional translation limits (points)
// and motor. numberOFButtons is kept for game code.
#pragma once

#include "game/levels/physics/LHJointNode.h"

class LHPrismaticJointNode : public LHJointNode {
public:
    static LHPrismaticJointNode* nodeWithDictionary(LHDictionary* dict, eng::Node* parent) { return createNode<LHPrismaticJointNode>(dict, parent); }
    bool isPrismaticJointNode() const override { return true; }
    virtual int getnumberOFButtons() const { return numberOFButtons_; }
    virtual void setnumberOFButtons(int n) { numberOFButtons_ = n; }
    const char* getNodeTypeName() const override { return "LHPrismaticJoint"; }

protected:
    void readJointKeys(LHDictionary* dict) override;
    b2Joint* createJoint(LHBox2dWorld* world, b2Body* a, b2Body* b, const b2Vec2& anchorA,
                         const b2Vec2& anchorB) override;

private:
    bool enableLimit_ = false, enableMotor_ = false;
    float lower_ = 0.0f, upper_ = 0.0f, maxMotorForce_ = 0.0f, motorSpeed_ = 0.0f;
    eng::Vec2 axis_;
    int numberOFButtons_ = 0;
};
