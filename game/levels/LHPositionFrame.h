// LHPositionFrame: a key frame of a position track, from "positions" (uuid -> point; points,
// y growing downwards as the editor stores them).
#pragma once

#include <string>
#include <unordered_map>

#include "engine/base/Geometry.h"
#include "game/levels/LHFrame.h"

class LHPositionFrame : public LHFrame {
public:
    bool initWithDictionary(LHDictionary* dict, LHAnimationProperty* property) override;
    // The value for the node with that uuid, or null when the frame has none.
    const eng::Vec2* positionForUUID(const std::string& uuid) const;

private:
    std::unordered_map<std::string, eng::Vec2> values_;
};
