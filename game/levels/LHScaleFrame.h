// LHScaleFrame: a key frame of a scale track, from "scales" (uuid -> size: scale x as width,
// scale y as height).
#pragma once

#include <string>
#include <unordered_map>

#include "engine/base/Geometry.h"
#include "game/levels/LHFrame.h"

class LHScaleFrame : public LHFrame {
public:
    bool initWithDictionary(LHDictionary* dict, LHAnimationProperty* property) override;
    // The value for the node with that uuid, or null when the frame has none.
    const eng::Size* scaleForUUID(const std::string& uuid) const;

private:
    std::unordered_map<std::string, eng::Size> values_;
};
