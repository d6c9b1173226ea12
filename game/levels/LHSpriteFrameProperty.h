// LHSpriteFrameProperty: a track that changes a sprite's displayed frame. While the
// animation plays each key frame's change is made once per play; scrubbed by hand it is
// made on every call.
#pragma once

#include "game/levels/LHAnimationProperty.h"

class LHSpriteFrameProperty : public LHAnimationProperty {
public:
    bool initWithDictionary(LHDictionary* dict, LHAnimation* animation) override;
    void applyFrames(eng::Node* target, LHFrame* previous, LHFrame* next, float u) override;
};
