// LHChildrenScalesProperty: a track that animates the same value as LHScaleProperty on every level node below
// its node (each with its own uuid's values), except those a subproperty animates.
#pragma once

#include "game/levels/LHScaleProperty.h"

class LHChildrenScalesProperty : public LHScaleProperty {
public:
    void applyFrames(eng::Node* target, LHFrame* previous, LHFrame* next, float u) override;
    // A LHScaleProperty for node.
    LHAnimationProperty* newSubpropertyForNode(eng::Node* node) override;

protected:
    bool frameHasValueFor(LHFrame* frame, const std::string& uuid) const override;
};
