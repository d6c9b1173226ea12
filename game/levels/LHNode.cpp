/*
 * Builds a plain node from its dictionary, or from a name alone. Loading keeps a fixed order:
 * generic fields, attachment to the parent, transform, physics, children, animations.
 */
#include "game/levels/LHNode.h"

#include "engine/base/UserDefault.h"
#include "game/levels/LHDictionary.h"
#include "game/levels/LHNodeTypeRegistry.h"
#include "game/levels/LHScene.h"

LH_REGISTER_NODE_TYPE("LHNode", LHNode)

LHNode* LHNode::nodeWithDictionary(LHDictionary* dict, eng::Node* parent) {
    LHNode* node = new LHNode();
    return autoreleasedOrNull(node, node->initWithDictionary(dict, parent));
}

LHNode* LHNode::createWithName(const std::string& name) {
    LHNode* node = new LHNode();
    return autoreleasedOrNull(node, node->initWithName(name));
}

bool LHNode::initWithName(const std::string& name) {
    if (!eng::Node::init()) return false;
    setName(name);
    return true;
}

bool LHNode::initWithDictionary(LHDictionary* dict, eng::Node* parent) {
    if (!dict || !eng::Node::init()) return false;
    loadGenericInfoFromDictionary(dict);
    // The name is known only once the generic fields are read, and refusing before addChild means
    // the parent never holds the node.
    if (getName() == "PoliceH" && eng::UserDefault::getInstance().getBoolForKey("isPoliceOn")) return false;
    // Attached before the transform is read, because the position is worked out from the parent's
    // size and the scene above it.
    if (parent) parent->addChild(this);
    loadTransformationInfoFromDictionary(dict);
    loadPhysicsFromDictionary(dict->dictForKey("nodePhysics"), sceneOfNode(parent));
    loadChildrenFromDictionary(dict);
    createAnimationsFromDictionary(dict);
    return true;
}
