#include "game/levels/physics/LHRopeJointNode.h"

#include "game/levels/LHDictionary.h"
#include "game/levels/LHNodeTypeRegistry.h"
#include "game/levels/LHScene.h"
#include "game/levels/LHUtils.h"
#include "game/levels/physics/LHBox2dWorld.h"
#include "game/levels/physics/LHPhysicsValues.h"

LH_REGISTER_JOINT_NODE_TYPE("LHRopeJoint", LHRopeJointNode)

void LHRopeJointNode::readJointKeys(LHDictionary* dict) {
    thickness_ = LHPhysicsValues::nonNegative(dict->floatForKey("thickness"));
    segments_ = dict->intForKey("segments");
    canBeCut_ = dict->boolForKey("canBeCut");
    fadeOutDelay_ = LHPhysicsValues::nonNegative(dict->floatForKey("fadeOutDelay"));
    removeAfterCut_ = dict->boolForKey("removeAfterCut");
    shouldDraw_ = dict->boolForKey("shouldDraw");
    if (dict->hasKey("colorOverlay")) {
        eng::Rect c = LHUtils::rectFromString(dict->stringForKey("colorOverlay"));
        color_.r = c.origin.x;
        color_.g = c.origin.y;
        color_.b = c.size.width;
    }
    color_.a = dict->floatForKey("alpha") / 255.0f;
    length_ = LHPhysicsValues::nonNegative(dict->floatForKey("length"), 1.0e7f);
    uvRepetitions_ = dict->pointForKey("uvRepetitions");
}

b2Joint* LHRopeJointNode::createJoint(LHBox2dWorld* world, b2Body* a, b2Body* b, const b2Vec2& anchorA,
                                      const b2Vec2& anchorB) {
    b2DistanceJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.localAnchorA = a->GetLocalPoint(anchorA);
    def.localAnchorB = b->GetLocalPoint(anchorB);
    float maxLength = b2Max(length_ / LHScene::kPointsPerMeter, b2_linearSlop);
    def.minLength = 0.0f;
    def.maxLength = maxLength;
    def.length = maxLength;
    def.stiffness = 0.0f;
    def.damping = 0.0f;
    def.collideConnected = getCollideConnected();
    return world->CreateJoint(&def);
}

void LHRopeJointNode::cutRope() {
    removeJoint();
    canBeCut_ = false;
}
