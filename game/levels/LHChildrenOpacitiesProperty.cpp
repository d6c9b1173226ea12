/*
 * Applies one opacity track to many nodes by running the single-node code on each descendant
 * without its own subproperty.
 */
#include "game/levels/LHChildrenOpacitiesProperty.h"

void LHChildrenOpacitiesProperty::applyFrames(eng::Node* target, LHFrame* previous, LHFrame* next, float u) {
    for (eng::Node* node : animatedDescendants(target)) LHOpacityProperty::applyFrames(node, previous, next, u);
}

LHAnimationProperty* LHChildrenOpacitiesProperty::newSubpropertyForNode(eng::Node* node) {
    // The plain single-node kind, so the subproperty poses this node and not its descendants.
    LHOpacityProperty* track = new LHOpacityProperty();
    track->autorelease();
    track->setSubpropertyNode(node);
    return track;
}

// Its frames hold the descendants' values, not the node's own.
bool LHChildrenOpacitiesProperty::frameHasValueFor(LHFrame*, const std::string&) const { return true; }
