/*
 * Loads a plain container node and its children; it has no behaviour of its own and is found by
 * its type from the root bone.
 */
#include "game/levels/nodes/LHBoneNodes.h"

#include "game/levels/LHDictionary.h"
#include "game/levels/LHNodeTypeRegistry.h"

LH_REGISTER_NODE_TYPE("LHBoneNodes", LHBoneNodes)

LHBoneNodes* LHBoneNodes::nodeWithDictionary(LHDictionary* dict, eng::Node* parent) {
    LHBoneNodes* node = new LHBoneNodes();
    return autoreleasedOrNull(node, node->initWithDictionary(dict, parent));
}

bool LHBoneNodes::initWithDictionary(LHDictionary* dict, eng::Node* parent) {
    if (!dict || !eng::Node::init()) return false;
    loadGenericInfoFromDictionary(dict);
    // The node joins its parent before its children load, so they are created inside a connected
    // tree.
    if (parent) parent->addChild(this);
    loadTransformationInfoFromDictionary(dict);
    loadChildrenFromDictionary(dict);
    return true;
}
