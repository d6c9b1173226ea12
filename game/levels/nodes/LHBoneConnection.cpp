/*
 * Ties one sprite to one bone. The file's values are read at creation, but the sprite itself is
 * looked up only when connectedNode is called, and from then on the cached node and freshly
 * measured offsets are used.
 */
#include "game/levels/nodes/LHBoneConnection.h"

#include "game/levels/LHDictionary.h"
#include "game/levels/LHNodeTransform.h"
#include "game/levels/nodes/LHBone.h"
#include "game/levels/nodes/LHBoneNodes.h"

LHBoneConnection* LHBoneConnection::createWithDictionary(LHDictionary* dict, LHBone* bone) {
    LHBoneConnection* c = new LHBoneConnection();
    c->intWithDictionary(dict, bone);
    c->autorelease();
    return c;
}

bool LHBoneConnection::intWithDictionary(LHDictionary* dict, LHBone* bone) {
    bone_ = bone;
    if (!dict) return true;
    angleDelta_ = dict->floatForKey("angleDelta");
    positionDelta_ = dict->pointForKey("positionDelta");
    if (dict->hasKey("nodeName")) nodeName_ = dict->stringForKey("nodeName");
    return true;
}

eng::Node* LHBoneConnection::connectedNode() {
    // A cached node is returned at once; with no name or no bone this gives null. A failed search
    // is not remembered, so the next call tries again.
    if (node_ || nodeName_.empty() || !bone_) return node_.get();
    LHBoneNodes* nodes = bone_->getRootBoneNodes();
    eng::Node* found = nodes ? nodes->getChildNodeWithName(nodeName_) : nullptr;
    if (!found || !found->getParent()) return nullptr;
    node_ = found;
    // Offsets from where the sprite stands now, in the bone's terms.
    angleDelta_ = LHNodeTransform::convertToWorldAngle(found->getParent(), found->getRotation()) -
                  LHNodeTransform::convertToWorldAngle(bone_->getParent(), bone_->getRotation());
    positionDelta_ = bone_->convertToNodeSpace(found->getParent()->convertToWorldSpace(found->getPosition()));
    return found;
}
