// One frame of a frame animation: a sprite frame shown for a number of delay units.
#pragma once

#include "engine/base/Ref.h"

namespace eng {

class SpriteFrame;

class AnimationFrame : public Ref {
public:
    static AnimationFrame* create(SpriteFrame* spriteFrame, float delayUnits);
    bool init(SpriteFrame* spriteFrame, float delayUnits);
    ~AnimationFrame() override;

    SpriteFrame* getSpriteFrame() const { return spriteFrame_; }
    void setSpriteFrame(SpriteFrame* frame);  // retained
    float getDelayUnits() const { return delayUnits_; }
    void setDelayUnits(float units) { delayUnits_ = units; }
    AnimationFrame* clone() const;

private:
    SpriteFrame* spriteFrame_ = nullptr;  // retained
    float delayUnits_ = 1.0f;
};

}  // namespace eng
