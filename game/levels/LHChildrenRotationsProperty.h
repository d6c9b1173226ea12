// LHChildrenRotationsProperty: a track that animates the same value as LHRotationProperty on every level node below
// its node (each with its own uuid's values), except those a subproperty animates.
#pragma once

#include "game/levels/LHRotationProperty.h"

class LHChildrenRotationsProperty : public LHRotationProperty {
public:
    void applyFrames(eng::Node* target, LHFrame* previous, LHFrame* next, float u) override;
    // A LHRotationProperty for node.
    LHAnimationProperty* newSubpropertyForNode(eng::Node* node) override;

protected:
    bool frameHasValueFor(LHFrame* frame, const std::string& uuid) const override;
};
