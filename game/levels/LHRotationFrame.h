// LHRotationFrame: a key frame of a rotation track (degrees), from "rotations" (uuid -> value).
#pragma once

#include <string>
#include <unordered_map>

#include "game/levels/LHFrame.h"

class LHRotationFrame : public LHFrame {
public:
    bool initWithDictionary(LHDictionary* dict, LHAnimationProperty* property) override;
    // The value for the node with that uuid, or null when the frame has none.
    const float* rotationForUUID(const std::string& uuid) const;

private:
    std::unordered_map<std::string, float> values_;
};
