/*
 * Spreads a position track over the descendants of its node, handing each one to the inherited
 * single-node code.
 */
#include "game/levels/LHChildrenPositionsProperty.h"

void LHChildrenPositionsProperty::applyFrames(eng::Node* target, LHFrame* previous, LHFrame* next, float u) {
    // The class name is needed: an unqualified call would come back to this override.
    for (eng::Node* node : animatedDescendants(target)) LHPositionProperty::applyFrames(node, previous, next, u);
}

LHAnimationProperty* LHChildrenPositionsProperty::newSubpropertyForNode(eng::Node* node) {
    LHPositionProperty* track = new LHPositionProperty();
    track->autorelease();
    track->setSubpropertyNode(node);
    return track;
}

// Its frames hold the descendants' values, not the node's own.
bool LHChildrenPositionsProperty::frameHasValueFor(LHFrame*, const std::string&) const { return true; }
