/*
 * Makes a Box2D gear joint out of two joints that other nodes have already made. readJointKeys
 * stores the two uuids and the ratio at load; createJoint, called from the base's lateLoading,
 * turns the uuids into b2Joint pointers, checks them and hands them to the world. A setting that
 * fails a check gives a message and a null joint.
 */
#include "game/levels/physics/LHGearJointNode.h"

#include "game/levels/LHDictionary.h"
#include "game/levels/LHNodeTypeRegistry.h"
#include "game/levels/LHScene.h"
#include "game/levels/physics/LHBox2dWorld.h"
#include "game/levels/physics/LHPhysicsValues.h"

LH_REGISTER_JOINT_NODE_TYPE("LHGearJoint", LHGearJointNode)

void LHGearJointNode::readJointKeys(LHDictionary* dict) {
    jointAUUID_ = dict->stringForKey("jointAUUID");
    jointBUUID_ = dict->stringForKey("jointBUUID");
    ratio_ = LHPhysicsValues::sane(dict->floatForKey("gearRatio"), 1.0e4f);
}

b2Joint* LHGearJointNode::createJoint(LHBox2dWorld* world, b2Body* a, b2Body* b, const b2Vec2& anchorA, const b2Vec2& anchorB) {
    (void)anchorA;
    (void)anchorB;
    eng::Node* parent = getParent();
    LHNodeProtocol* pp = LHGetNodeProtocol(parent);
    LHNodeProtocol* where = pp ? pp : static_cast<LHNodeProtocol*>(sceneOfNode(this));
    auto jointOf = [&](const std::string& uuid) -> b2Joint* {
        if (!where || uuid.empty()) return nullptr;
        auto* jp = dynamic_cast<LHJointsProtocol*>(where->getChildNodeWithUUID(uuid));
        return jp ? jp->getJoint() : nullptr;
    };
    b2Joint* j1 = jointOf(jointAUUID_);
    b2Joint* j2 = jointOf(jointBUUID_);
    // A coupled node that exists but has not made its joint yet also ends here, and that alone
    // does not make visit try again.
    if (!j1 || !j2) {
        reportMissing("a coupled joint is missing");
        return nullptr;
    }
    auto couplable = [](b2Joint* j) { return j->GetType() == e_revoluteJoint || j->GetType() == e_prismaticJoint; };
    if (!couplable(j1) || !couplable(j2) || j1 == j2) {
        reportMissing("it can only couple two revolute or prismatic joints");
        return nullptr;
    }
    // Box2D moves the second body of each coupled joint: both must be dynamic.
    if (j1->GetBodyB()->GetType() != b2_dynamicBody || j2->GetBodyB()->GetType() != b2_dynamicBody) {
        reportMissing("the second body of a coupled joint is not dynamic");
        return nullptr;
    }
    b2GearJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.joint1 = j1;
    def.joint2 = j2;
    def.ratio = ratio_;
    def.collideConnected = getCollideConnected();
    return world->CreateJoint(&def);
}
