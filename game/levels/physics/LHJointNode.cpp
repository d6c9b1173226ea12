/*
 * Takes a joint node from its dictionary to a live Box2D joint and back. initWithDictionary only
 * records settings; lateLoading finds the two nodes, turns their anchors into world metres and
 * passes them to the type's createJoint, whose result setJoint keeps. lateLoading returns true on
 * each path, so its result does not tell whether a joint was made.
 */
#include "game/levels/physics/LHJointNode.h"

#include "game/levels/LHScene.h"
#include "game/levels/physics/LHBox2dWorld.h"
#include "game/levels/physics/LHPhysicsProtocol.h"

// Runs while the node bases are still whole: shouldRemoveJoint asks the node itself whether the
// world is going.
LHJointNode::~LHJointNode() { shouldRemoveJoint(); }

bool LHJointNode::initWithDictionary(LHDictionary* dict, eng::Node* parent) {
    if (!dict || !eng::Node::init()) return false;
    jointNode_ = this;
    loadGenericInfoFromDictionary(dict);
    loadTransformationInfoFromDictionary(dict);
    if (parent) parent->addChild(this);
    loadJointInfoFromDictionary(dict);
    readJointKeys(dict);
    return true;
}

bool LHJointNode::lateLoading() {
    if (getJoint() || isDetached()) return true;
    findConnectedNodes();
    eng::Node* a = getNodeA();
    eng::Node* b = getNodeB();
    if (!a || !b) {
        // With an empty uuid no search is made, so the joint is left out without a message.
        if (!getUuidA().empty() && !getUuidB().empty()) reportMissing("a connected node is missing");
        return true;
    }
    // So that each body stands where its node stands.
    a->setPosition(a->getPosition());
    b->setPosition(b->getPosition());
    LHScene* scene = sceneOfNode(this);
    LHBox2dWorld* world = scene ? scene->getBox2dWorld() : nullptr;
    b2Body* bodyA = LHPhysicsProtocol::LHGetBox2dBody(a);
    b2Body* bodyB = LHPhysicsProtocol::LHGetBox2dBody(b);
    if (!world || !bodyA || !bodyB) {
        reportMissing("a connected node has no body");
        return true;
    }
    if (world->IsLocked()) return true;
    // Box2D requires the two bodies of a joint to be different.
    if (bodyA == bodyB) {
        reportMissing("both ends are the same body");
        return true;
    }
    const float ptm = LHScene::kPointsPerMeter;
    eng::Vec2 la = getLocalAnchorA(), lb = getLocalAnchorB();
    b2Vec2 anchorA = bodyA->GetWorldPoint(b2Vec2(la.x / ptm, la.y / ptm));
    b2Vec2 anchorB = bodyB->GetWorldPoint(b2Vec2(lb.x / ptm, lb.y / ptm));
    if (b2Joint* joint = createJoint(world, bodyA, bodyB, anchorA, anchorB)) setJoint(joint, world);
    return true;
}

void LHJointNode::visit(eng::Renderer* renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) {
    if (retriesInVisit() && !isDetached() && (!getNodeA() || !getNodeB())) lateLoading();
    eng::Node::visit(renderer, parentTransform, parentFlags);
}
