/*
 * Ties a force-applying node to the physics of the game world its scene holds, moving it when that
 * world changes and letting go on destruction.
 */
#include "game/levels/physics/LHStepForce.h"

#include "game/levels/LHGameWorldNode.h"
#include "game/levels/LHScene.h"
#include "game/levels/physics/LHGameWorldPhysics.h"

LHStepForce::~LHStepForce() { detachFromPhysics(); }

bool LHStepForce::attachToPhysicsOf(eng::Node* node) {
    LHScene* scene = LHNodeProtocol::sceneOfNode(node);
    auto* world = scene ? static_cast<LHGameWorldNode*>(scene->getGameWorldNode()) : nullptr;
    if (!world) {
        detachFromPhysics();
        return false;
    }
    LHGameWorldPhysics& physics = world->getPhysics();
    // Repeated calls for the same world stop here, so the node is not added twice.
    if (physics_ == &physics) return true;
    detachFromPhysics();
    physics.addStepForce(this);
    return true;
}

void LHStepForce::detachFromPhysics() {
    if (physics_) physics_->removeStepForce(this);
}
