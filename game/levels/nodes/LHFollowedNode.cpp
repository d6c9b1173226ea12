/*
 * Turns a stored uuid into a node on demand: each get() searches the game world until a match
 * turns up, and set() then keeps it unless the follower lies beneath it.
 */
#include "game/levels/nodes/LHFollowedNode.h"

#include "engine/scene/Node.h"
#include "game/levels/LHNodeProtocol.h"
#include "game/levels/LHScene.h"
#include "game/levels/LHUtils.h"

namespace {

// The walk starts at node itself, so a node counts as containing itself and cannot follow itself.
bool contains(eng::Node* container, eng::Node* node) {
    for (eng::Node* n = node; n; n = n->getParent()) {
        if (n == container) return true;
    }
    return false;
}

}  // namespace

eng::Node* LHFollowedNode::get(eng::Node* follower) {
    if (node_ || uuid_.empty()) return node_.get();
    LHScene* scene = LHNodeProtocol::sceneOfNode(follower);
    LHNodeProtocol* world = scene ? LHNodeProtocol::LHGetNodeProtocol(scene->getGameWorldNode()) : nullptr;
    eng::Node* found = world ? world->getChildNodeWithUUID(uuid_) : nullptr;
    if (!found) return nullptr;
    if (!set(found, follower)) {
        LHUtils::printMessage("\nERROR: %s cannot follow %s: it is inside that node.\n",
                              follower->getName().c_str(), uuid_.c_str());
    }
    // Cleared after a refusal too, so the message is printed once and later calls do not search
    // again.
    uuid_.clear();
    return node_.get();
}

bool LHFollowedNode::set(eng::Node* node, eng::Node* follower) {
    if (node && contains(node, follower)) return false;
    node_ = node;
    return true;
}
