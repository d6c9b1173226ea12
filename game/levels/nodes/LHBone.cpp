/*
 * Loads a bone and carries its connected sprites along whenever it is placed or turned. Both
 * setters change the bone first and then call transformConnectedSprites, which walks the bones
 * from this one down and places each connected sprite from the bone's current world position and
 * angle. The sprites are not children of the bones they follow; each connection finds its own
 * through the root bone.
 */
#include "game/levels/nodes/LHBone.h"

#include "engine/scene/Director.h"
#include "game/levels/LHArray.h"
#include "game/levels/LHDictionary.h"
#include "game/levels/LHNodeTransform.h"
#include "game/levels/LHNodeTypeRegistry.h"
#include "game/levels/nodes/LHBoneConnection.h"
#include "game/levels/nodes/LHBoneNodes.h"

LH_REGISTER_NODE_TYPE("LHBone", LHBone)

LHBone* LHBone::nodeWithDictionary(LHDictionary* dict, eng::Node* parent) {
    LHBone* node = new LHBone();
    return autoreleasedOrNull(node, node->initWithDictionary(dict, parent));
}

bool LHBone::initWithDictionary(LHDictionary* dict, eng::Node* parent) {
    if (!dict || !eng::Node::init()) return false;
    loadGenericInfoFromDictionary(dict);
    if (parent) parent->addChild(this);
    loadTransformationInfoFromDictionary(dict);
    loadChildrenFromDictionary(dict);
    createAnimationsFromDictionary(dict);
    maxAngle_ = dict->floatForKey("maxAngle");
    minAngle_ = dict->floatForKey("minAngle");
    rigid_ = dict->boolForKey("rigid");
    // Connections are read last, so a position or rotation set earlier in loading finds this
    // bone's list empty and moves no sprite through it.
    if (LHArray* list = dict->arrayForKey("connections")) {
        for (size_t i = 0; i < list->count(); ++i) {
            LHDictionary* c = list->dictAtIndex(i);
            if (c) connections_.emplace_back(LHBoneConnection::createWithDictionary(c, this));
        }
    }
    return true;
}

bool LHBone::isRoot() const {
    LHNodeProtocol* p = LHGetNodeProtocol(getParent());
    return !p || !p->isBone();
}

LHBone* LHBone::getRootBone() {
    // The cast in the loop is valid because isRoot is false only when the parent reports itself as
    // a bone.
    LHBone* bone = this;
    while (!bone->isRoot()) bone = static_cast<LHBone*>(bone->getParent());
    return bone;
}

LHBoneNodes* LHBone::getRootBoneNodes() {
    // Depth-first, without recursion.
    std::vector<eng::Node*> stack(getRootBone()->getChildren().rbegin(), getRootBone()->getChildren().rend());
    while (!stack.empty()) {
        eng::Node* n = stack.back();
        stack.pop_back();
        if (auto* nodes = dynamic_cast<LHBoneNodes*>(n)) return nodes;
        // Children are pushed in reverse so that the first is popped first: for A and B, A and all
        // below it are searched before B.
        stack.insert(stack.end(), n->getChildren().rbegin(), n->getChildren().rend());
    }
    return nullptr;
}

std::vector<LHBone*> LHBone::getBoneTree() {
    std::vector<LHBone*> bones;
    std::vector<LHBone*> stack{this};
    while (!stack.empty()) {
        LHBone* b = stack.back();
        stack.pop_back();
        bones.push_back(b);
        const auto& children = b->getChildren();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            // Only direct bone children are followed; a bone that hangs under some other kind of
            // node is not reached.
            if (auto* child = dynamic_cast<LHBone*>(*it)) stack.push_back(child);
        }
    }
    return bones;
}

void LHBone::transformConnectedSprites() {
    for (LHBone* bone : getBoneTree()) {
        eng::Node* parent = bone->getParent();
        if (!parent) continue;
        // The stored rotation is relative to the parent, so it is taken to a world angle first; a
        // bone without a parent is skipped.
        const float wa = LHNodeTransform::convertToWorldAngle(parent, bone->getRotation());
        for (const auto& c : bone->connections_) {
            // This call must come before the offsets are read, since the first successful lookup
            // replaces them. A sprite tied to two bones of the tree ends where the later one puts
            // it.
            eng::Node* n = c->connectedNode();
            if (!n || !n->getParent()) continue;
            // Turned with the bone about the bone's position: the angle follows the bone's,
            // and the sprite keeps its place in the bone's space.
            n->setRotation(LHNodeTransform::convertToNodeAngle(n->getParent(), wa) + c->angleDelta());
            n->setPosition(n->getParent()->convertToNodeSpace(bone->convertToWorldSpace(c->positionDelta())));
        }
    }
}

void LHBone::setPosition(const eng::Vec2& p) {
    eng::Node::setPosition(p);
    transformConnectedSprites();
}

void LHBone::setRotation(float degrees) {
    eng::Node::setRotation(degrees);
    transformConnectedSprites();
}

void LHBone::visit(eng::Renderer* renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) {
    // The animation steps before the subtree is drawn, so the new pose shows in the same frame.
    visitActiveAnimation(eng::Director::getInstance()->getDeltaTime());
    eng::Node::visit(renderer, parentTransform, parentFlags);
}
