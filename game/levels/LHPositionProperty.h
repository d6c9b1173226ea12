// LHPositionProperty: a track that animates the node's position (frames keep y growing downwards).
#pragma once

#include "game/levels/LHAnimationProperty.h"

class LHPositionProperty : public LHAnimationProperty {
public:
    bool initWithDictionary(LHDictionary* dict, LHAnimation* animation) override;
    void applyFrames(eng::Node* target, LHFrame* previous, LHFrame* next, float u) override;

protected:
    bool frameHasValueFor(LHFrame* frame, const std::string& uuid) const override;
};
