// LHScaleProperty: a track that animates the node's x and y scale.
#pragma once

#include "game/levels/LHAnimationProperty.h"

class LHScaleProperty : public LHAnimationProperty {
public:
    bool initWithDictionary(LHDictionary* dict, LHAnimation* animation) override;
    void applyFrames(eng::Node* target, LHFrame* previous, LHFrame* next, float u) override;

protected:
    bool frameHasValueFor(LHFrame* frame, const std::string& uuid) const override;
};
