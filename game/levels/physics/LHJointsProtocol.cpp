/*
 * Keeps a joint node's link to its two nodes and to the Box2D joint, and breaks it from whichever
 * side goes first. The uuids and anchors are read at load, findConnectedNodes resolves the uuids
 * later, and setJoint ties joint and node to each other through the joint's user data. After that
 * removeJoint ends the link from the node's side, jointGone from the world's, and
 * connectedNodeGone stops further searches.
 */
#include "game/levels/physics/LHJointsProtocol.h"

#include "engine/scene/Node.h"
#include "game/levels/LHDictionary.h"
#include "game/levels/LHNodeProtocol.h"
#include "game/levels/LHScene.h"
#include "game/levels/LHUtils.h"
#include "game/levels/physics/LHBox2dWorld.h"

LHJointsProtocol::~LHJointsProtocol() = default;

void LHJointsProtocol::loadJointInfoFromDictionary(LHDictionary* dict) {
    nodeA_ = nodeB_ = nullptr;
    joint_ = nullptr;
    if (!dict) return;
    // An absent key leaves its member as it was; collideConnected is read regardless.
    if (dict->hasKey("relativePosA")) relativePosA_ = dict->pointForKey("relativePosA");
    if (dict->hasKey("relativePosB")) relativePosB_ = dict->pointForKey("relativePosB");
    if (dict->hasKey("spriteAUUID")) uuidA_ = dict->stringForKey("spriteAUUID");
    if (dict->hasKey("spriteBUUID")) uuidB_ = dict->stringForKey("spriteBUUID");
    collideConnected_ = dict->boolForKey("collideConnected");
}

void LHJointsProtocol::findConnectedNodes() {
    if (detached_ || uuidA_.empty() || uuidB_.empty() || !jointNode_) return;
    eng::Node* parent = jointNode_->getParent();
    LHNodeProtocol* pp = LHNodeProtocol::LHGetNodeProtocol(parent);
    LHScene* scene = LHNodeProtocol::sceneOfNode(jointNode_);
    auto find = [&](const std::string& uuid) -> eng::Node* {
        eng::Node* n = pp ? pp->getChildNodeWithUUID(uuid) : nullptr;
        if (!n && scene) n = scene->getChildNodeWithUUID(uuid);
        return n;
    };
    // Both each time: a node found on an earlier try may have been removed since.
    nodeA_ = find(uuidA_);
    nodeB_ = find(uuidB_);
}

eng::Vec2 LHJointsProtocol::getLocalAnchorA() const {
    if (!nodeA_) return eng::Vec2();
    // The scale is applied here because bodies carry none, and the minus turns the file's y down
    // into y up: (10, 4) at scale (2, 0.5) gives (20, -2).
    return eng::Vec2(relativePosA_.x * nodeA_->getScaleX(), -relativePosA_.y * nodeA_->getScaleY());
}

eng::Vec2 LHJointsProtocol::getLocalAnchorB() const {
    if (!nodeB_) return eng::Vec2();
    return eng::Vec2(relativePosB_.x * nodeB_->getScaleX(), -relativePosB_.y * nodeB_->getScaleY());
}

namespace {

eng::Vec2 anchorIn(eng::Node* joint, eng::Node* node, const eng::Vec2& local) {
    if (!joint || !node) return eng::Vec2();
    // Goes through world space because the joint and the connected node need not share a parent.
    eng::Vec2 world = node->convertToWorldSpaceAR(local);
    return joint->convertToNodeSpaceAR(world);
}

}  // namespace

eng::Vec2 LHJointsProtocol::getAnchorA() const { return anchorIn(jointNode_, nodeA_, getLocalAnchorA()); }
eng::Vec2 LHJointsProtocol::getAnchorB() const { return anchorIn(jointNode_, nodeB_, getLocalAnchorB()); }

void LHJointsProtocol::setJoint(b2Joint* joint, LHBox2dWorld* world) {
    joint_ = joint;
    world_ = joint ? world : nullptr;
    // Lets code that holds only the joint find its node, as LHPhysicsProtocol::jointList does.
    if (joint_) joint_->GetUserData().pointer = reinterpret_cast<uintptr_t>(jointNode_);
}

void LHJointsProtocol::removeJoint() {
    b2Joint* joint = joint_;
    LHBox2dWorld* world = world_;
    // Both fields are cleared before the joint is destroyed, so a jointGone call for it no longer
    // matches and a second removeJoint does nothing.
    joint_ = nullptr;
    world_ = nullptr;
    if (joint && world) {
        joint->GetUserData().pointer = 0;
        world->destroyJointSafely(joint);
    }
}

void LHJointsProtocol::shouldRemoveJoint() {
    LHNodeProtocol* p = LHNodeProtocol::LHGetNodeProtocol(jointNode_);
    if (p && p->isB2WorldDirty()) {
        // The world goes next; it must not name this node again.
        if (joint_) joint_->GetUserData().pointer = 0;
        joint_ = nullptr;
        world_ = nullptr;
        return;
    }
    removeJoint();
}

void LHJointsProtocol::connectedNodeGone() {
    detached_ = true;
    nodeA_ = nodeB_ = nullptr;
}

void LHJointsProtocol::jointGone(b2Joint* joint) {
    // A notice about a joint this node has already let go changes nothing.
    if (joint != joint_) return;
    joint_ = nullptr;
    world_ = nullptr;
}

void LHJointsProtocol::reportMissing(const char* what) {
    if (reported_) return;
    reported_ = true;
    LHUtils::printMessage("\nERROR: Joint \"%s\" is not made: %s.\n", jointNode_ ? jointNode_->getName().c_str() : "",
                          what);
}
