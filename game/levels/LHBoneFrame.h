// LHBoneFrame: a key frame of a root-bone track: the pose of each bone by bone name, the
// root's own under "__rootBone__" ("bonesInfo").
#pragma once

#include <string>
#include <unordered_map>

#include "game/levels/LHBoneFrameInfo.h"
#include "game/levels/LHFrame.h"

class LHBoneFrame : public LHFrame {
public:
    bool initWithDictionary(LHDictionary* dict, LHAnimationProperty* property) override;
    // The pose of the bone of that name, or null.
    const LHBoneFrameInfo* boneFrameInfoForBoneNamed(const std::string& name) const;

private:
    std::unordered_map<std::string, LHBoneFrameInfo> bones_;
};
