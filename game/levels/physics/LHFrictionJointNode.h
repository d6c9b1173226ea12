// LHFrictionJointNode: "nodeType" "LHFrictionJoint". A friction joint at anchor A: resists relative motion up to "maxForce" (N) and
// "maxTorque" (N·m), as top-down ground friction.
#pragma once

#include "game/levels/physics/LHJointNode.h"

class LHFrictionJointNode : public LHJointNode {
public:
    static LHFrictionJointNode* nodeWithDictionary(LHDictionary* dict, eng::Node* parent) { return createNode<LHFrictionJointNode>(dict, parent); }
    virtual bool isFrictionJointNode() const { return true; }
    const char* getNodeTypeName() const override { return "LHFrictionJoint"; }

protected:
    void readJointKeys(LHDictionary* dict) override;
    b2Joint* createJoint(LHBox2dWorld* world, b2Body* a, b2Body* b, const b2Vec2& anchorA,
                         const b2Vec2& anchorB) override;

private:
    float maxForce_ = 0.0f, maxTorque_ = 0.0f;
};
