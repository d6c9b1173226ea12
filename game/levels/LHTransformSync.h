// What LHNode, LHSprite and LHAsset do after their engine transform changed: move the
// body to match, then set each direct child's value again so that children with bodies
// follow. Header-only helpers, not a class of their own.
#pragma once

#include "engine/scene/Node.h"
#include "game/levels/LHNodeProtocol.h"

namespace LHTransformSync {

inline void afterPosition(eng::Node* node, LHNodeProtocol* protocol) {
    protocol->updatePhysicsTransform();
    for (eng::Node* child : node->getChildren()) child->setPosition(child->getPosition());
}

inline void afterRotation(eng::Node* node, LHNodeProtocol* protocol) {
    protocol->updatePhysicsTransform();
    for (eng::Node* child : node->getChildren()) child->setRotation(child->getRotation());
}

// x: re-applies each child's x scale; y: its y scale.
inline void afterScale(eng::Node* node, LHNodeProtocol* protocol, bool x, bool y) {
    protocol->updatePhysicsScale();
    for (eng::Node* child : node->getChildren()) {
        if (x) child->setScaleX(child->getScaleX());
        if (y) child->setScaleY(child->getScaleY());
    }
}

}  // namespace LHTransformSync
