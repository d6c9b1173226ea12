// LHOpacityProperty: a track that animates the node's opacity, 0 to 255.
#pragma once

#include "game/levels/LHAnimationProperty.h"

class LHOpacityProperty : public LHAnimationProperty {
public:
    bool initWithDictionary(LHDictionary* dict, LHAnimation* animation) override;
    void applyFrames(eng::Node* target, LHFrame* previous, LHFrame* next, float u) override;

protected:
    bool frameHasValueFor(LHFrame* frame, const std::string& uuid) const override;
};
