/*
 * Builds the backdrop layer from its dictionary: it joins the parent first, so its children load
 * under an already attached node.
 */
#include "game/levels/LHBackUINode.h"

#include "game/levels/LHDictionary.h"
#include "game/levels/LHNodeTypeRegistry.h"

LH_REGISTER_NODE_TYPE("LHBackUINode", LHBackUINode)

LHBackUINode* LHBackUINode::nodeWithDictionary(LHDictionary* dict, eng::Node* parent) {
    LHBackUINode* node = new LHBackUINode();
    return autoreleasedOrNull(node, node->initWithDictionary(dict, parent));
}

bool LHBackUINode::initWithDictionary(LHDictionary* dict, eng::Node* parent) {
    if (!dict || !eng::Node::init()) return false;
    if (parent) parent->addChild(this);
    loadGenericInfoFromDictionary(dict);
    // Set after the generic info, so the layer starts at its parent's origin.
    setPosition(eng::Vec2(0, 0));
    loadChildrenFromDictionary(dict);
    return true;
}
