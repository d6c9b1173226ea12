// LHBoneFrameInfo: one bone's pose in a bone key frame: "pos" (point, y growing downwards
// as the editor stores it) and "rot" (degrees).
#pragma once

#include "engine/base/Geometry.h"

class LHDictionary;

class LHBoneFrameInfo {
public:
    explicit LHBoneFrameInfo(LHDictionary* dict);

    const eng::Vec2& position() const { return position_; }
    float rotation() const { return rotation_; }

private:
    eng::Vec2 position_;
    float rotation_ = 0;
};
