// LHOpacityFrame: a key frame of an opacity track (0 to 255), from "opacities" (uuid -> value).
#pragma once

#include <string>
#include <unordered_map>

#include "game/levels/LHFrame.h"

class LHOpacityFrame : public LHFrame {
public:
    bool initWithDictionary(LHDictionary* dict, LHAnimationProperty* property) override;
    // The value for the node with that uuid, or null when the frame has none.
    const float* opacityForUUID(const std::string& uuid) const;

private:
    std::unordered_map<std::string, float> values_;
};
