/*
 * Builds the interface layer from its level dictionary and registers it as node type "LHUINode".
 */
#include "game/levels/LHUINode.h"

#include "game/levels/LHDictionary.h"
#include "game/levels/LHNodeTypeRegistry.h"

LH_REGISTER_NODE_TYPE("LHUINode", LHUINode)

LHUINode* LHUINode::nodeWithDictionary(LHDictionary* dict, eng::Node* parent) {
    LHUINode* node = new LHUINode();
    return autoreleasedOrNull(node, node->initWithDictionary(dict, parent));
}

bool LHUINode::initWithDictionary(LHDictionary* dict, eng::Node* parent) {
    if (!dict || !eng::Node::init()) return false;
    if (parent) parent->addChild(this);
    loadGenericInfoFromDictionary(dict);
    // Placed after the generic info, so the layer sits at the origin whatever position that may
    // have set.
    setPosition(eng::Vec2(0, 0));
    loadChildrenFromDictionary(dict);
    return true;
}
