// LHRootBoneProperty: a track that poses a whole skeleton from its root bone: each bone
// named in the key frames turns (and, unless rigid, moves) to the blended pose, which
// carries its connected sprites along.
#pragma once

#include "game/levels/LHAnimationProperty.h"

class LHRootBoneProperty : public LHAnimationProperty {
public:
    bool initWithDictionary(LHDictionary* dict, LHAnimation* animation) override;
    // Only on a root bone.
    void applyFrames(eng::Node* target, LHFrame* previous, LHFrame* next, float u) override;
};
