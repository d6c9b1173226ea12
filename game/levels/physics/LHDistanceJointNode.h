// LHDistanceJointNode: "nodeType" "LHDistanceJoint". A distance joint: the anchors keep their distance, rigidly, or as a spring of "frequency"
// (Hz) and "dampingRatio" when the frequency is above 0.
#pragma once

#include "game/levels/physics/LHJointNode.h"

class LHDistanceJointNode : public LHJointNode {
public:
    static LHDistanceJointNode* nodeWithDictionary(LHDictionary* dict, eng::Node* parent) { return createNode<LHDistanceJointNode>(dict, parent); }
    bool isDistanceJointNode() const override { return true; }
    const char* getNodeTypeName() const override { return "LHDistanceJoint"; }

protected:
    void readJointKeys(LHDictionary* dict) override;
    b2Joint* createJoint(LHBox2dWorld* world, b2Body* a, b2Body* b, const b2Vec2& anchorA,
                         const b2Vec2& anchorB) override;

private:
    float frequency_ = 0.0f;
    float dampingRatio_ = 0.0f;
};
