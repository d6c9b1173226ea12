// LHSpriteFrame: a key frame of a sprite-frame track: the frame name to show, from
// "spriteSheetName".
#pragma once

#include <string>

#include "game/levels/LHFrame.h"

class LHSpriteFrame : public LHFrame {
public:
    bool initWithDictionary(LHDictionary* dict, LHAnimationProperty* property) override;
    const std::string& spriteFrameName() const { return spriteFrameName_; }

private:
    std::string spriteFrameName_;
};
