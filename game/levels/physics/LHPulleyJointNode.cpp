/*
 * Turns two ground anchors from design points into metres while loading, then builds a pulley
 * joint over them once both bodies are known. Initialize takes the rope lengths from the distances
 * between ground anchors and body anchors at that moment, so the bodies' pose at creation sets the
 * constant the joint keeps.
 */
#include "game/levels/physics/LHPulleyJointNode.h"

#include "game/levels/LHDictionary.h"
#include "game/levels/LHNodeTypeRegistry.h"
#include "game/levels/LHScene.h"
#include "game/levels/physics/LHBox2dWorld.h"
#include "game/levels/physics/LHPhysicsValues.h"

LH_REGISTER_JOINT_NODE_TYPE("LHPulleyJoint", LHPulleyJointNode)

void LHPulleyJointNode::readJointKeys(LHDictionary* dict) {
    LHScene* scene = sceneOfNode(getParent());
    eng::Size d = scene ? scene->getDesignResolutionSize() : eng::Size();
    eng::Vec2 o = scene ? scene->getDesignOffset() : eng::Vec2();
    const float ptm = LHScene::kPointsPerMeter;
    eng::Vec2 ga = dict->pointForKey("groundAnchorA"), gb = dict->pointForKey("groundAnchorB");
    // Level y points down, so it is taken from the design height: y 100 in a height of 320 with no
    // offset gives 220 / 32 = 6.875 metres.
    groundA_.Set(LHPhysicsValues::sane((ga.x + o.x) / ptm, LHPhysicsValues::kMaxMeters),
                 LHPhysicsValues::sane((d.height - ga.y + o.y) / ptm, LHPhysicsValues::kMaxMeters));
    groundB_.Set(LHPhysicsValues::sane((gb.x + o.x) / ptm, LHPhysicsValues::kMaxMeters),
                 LHPhysicsValues::sane((d.height - gb.y + o.y) / ptm, LHPhysicsValues::kMaxMeters));
    ratio_ = LHPhysicsValues::sane(dict->floatForKey("ratio"), 1.0e4f);
}

b2Joint* LHPulleyJointNode::createJoint(LHBox2dWorld* world, b2Body* a, b2Body* b, const b2Vec2& anchorA, const b2Vec2& anchorB) {
    // Initialize asserts this same condition, so it is tested before the call.
    if (!(ratio_ > b2_epsilon)) {
        reportMissing("its ratio is not above 0");
        return nullptr;
    }
    b2PulleyJointDef def;
    def.Initialize(a, b, groundA_, groundB_, anchorA, anchorB, ratio_);
    def.collideConnected = getCollideConnected();
    return world->CreateJoint(&def);
}
