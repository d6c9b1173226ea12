// LHGearJointNode: "nodeType" "LHGearJoint". A gear joint coupling two revolute or prismatic joint nodes ("jointAUUID", "jointBUUID")
// with "gearRatio". It must come after both in the late-loading order.
#pragma once

#include <string>
#include "game/levels/physics/LHJointNode.h"

class LHGearJointNode : public LHJointNode {
public:
    static LHGearJointNode* nodeWithDictionary(LHDictionary* dict, eng::Node* parent) { return createNode<LHGearJointNode>(dict, parent); }
    bool isGearJointNode() const override { return true; }
    const char* getNodeTypeName() const override { return "LHGearJoint"; }

protected:
    void readJointKeys(LHDictionary* dict) override;
    b2Joint* createJoint(LHBox2dWorld* world, b2Body* a, b2Body* b, const b2Vec2& anchorA,
                         const b2Vec2& anchorB) override;

private:
    std::string jointAUUID_, jointBUUID_;
    float ratio_ = 0.0f;
};
