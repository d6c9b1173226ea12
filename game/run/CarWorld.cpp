/*
 * Casts a node's level scene across to its CarWorld base.
 */
#include "game/run/CarWorld.h"

#include "game/levels/LHNodeProtocol.h"
#include "game/levels/LHScene.h"

CarWorld* CarWorld::of(eng::Node* node) {
    return dynamic_cast<CarWorld*>(LHNodeProtocol::sceneOfNode(node));
}
