// LHPulleyJointNode: "nodeType" "LHPulleyJoint". A pulley joint: the ropes from the two ground anchors (design points, y down) to the
// bodies' anchors keep lengthA + ratio × lengthB constant.
#pragma once

#include "game/levels/physics/LHJointNode.h"

class LHPulleyJointNode : public LHJointNode {
public:
    static LHPulleyJointNode* nodeWithDictionary(LHDictionary* dict, eng::Node* parent) { return createNode<LHPulleyJointNode>(dict, parent); }
    bool isPulleyJointNode() const override { return true; }
    const char* getNodeTypeName() const override { return "LHPulleyJoint"; }

protected:
    void readJointKeys(LHDictionary* dict) override;
    b2Joint* createJoint(LHBox2dWorld* world, b2Body* a, b2Body* b, const b2Vec2& anchorA,
                         const b2Vec2& anchorB) override;

private:
    b2Vec2 groundA_, groundB_;
    float ratio_ = 0.0f;
};
