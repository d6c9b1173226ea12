/*
 * Poses the scale of a node's descendants through the inherited single-node code; the target
 * itself is not passed to it.
 */
#include "game/levels/LHChildrenScalesProperty.h"

void LHChildrenScalesProperty::applyFrames(eng::Node* target, LHFrame* previous, LHFrame* next, float u) {
    for (eng::Node* node : animatedDescendants(target)) LHScaleProperty::applyFrames(node, previous, next, u);
}

LHAnimationProperty* LHChildrenScalesProperty::newSubpropertyForNode(eng::Node* node) {
    LHScaleProperty* track = new LHScaleProperty();
    track->autorelease();
    // Ties the track to its node, which targetNode then prefers over the animation's.
    track->setSubpropertyNode(node);
    return track;
}

// Its frames hold the descendants' values, not the node's own.
bool LHChildrenScalesProperty::frameHasValueFor(LHFrame*, const std::string&) const { return true; }
