/*
 * Runs the inherited rotation code on each descendant that animatedDescendants returns, with the
 * same two frames and blend factor.
 */
#include "game/levels/LHChildrenRotationsProperty.h"

void LHChildrenRotationsProperty::applyFrames(eng::Node* target, LHFrame* previous, LHFrame* next, float u) {
    for (eng::Node* node : animatedDescendants(target)) LHRotationProperty::applyFrames(node, previous, next, u);
}

LHAnimationProperty* LHChildrenRotationsProperty::newSubpropertyForNode(eng::Node* node) {
    LHRotationProperty* track = new LHRotationProperty();
    // The caller must take a reference to keep the track beyond the autorelease pool.
    track->autorelease();
    track->setSubpropertyNode(node);
    return track;
}

// Its frames hold the descendants' values, not the node's own.
bool LHChildrenRotationsProperty::frameHasValueFor(LHFrame*, const std::string&) const { return true; }
