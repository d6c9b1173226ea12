// LHWeldJointNode: "nodeType" "LHWeldJoint". A weld joint at anchor A; "frequency" (Hz) above 0 makes it soft in rotation.
#pragma once

#include "game/levels/physics/LHJointNode.h"

class LHWeldJointNode : public LHJointNode {
public:
    static LHWeldJointNode* nodeWithDictionary(LHDictionary* dict, eng::Node* parent) { return createNode<LHWeldJointNode>(dict, parent); }
    bool isLHWeldJointNode() const override { return true; }
    const char* getNodeTypeName() const override { return "LHWeldJoint"; }

protected:
    void readJointKeys(LHDictionary* dict) override;
    b2Joint* createJoint(LHBox2dWorld* world, b2Body* a, b2Body* b, const b2Vec2& anchorA,
                         const b2Vec2& anchorB) override;

private:
    float frequency_ = 0.0f;
    float dampingRatio_ = 0.0f;
};
