/*
 * Pairs a retained sprite frame with its length in delay units; clones get their own length but
 * share the sprite frame.
 */
#include "engine/actions/AnimationFrame.h"

#include "engine/sprites/SpriteFrame.h"

namespace eng {

AnimationFrame* AnimationFrame::create(SpriteFrame* spriteFrame, float delayUnits) {
    return createAutoreleased<AnimationFrame>(spriteFrame, delayUnits);
}

bool AnimationFrame::init(SpriteFrame* spriteFrame, float delayUnits) {
    // Zero units are accepted; such a frame takes no time in the loop.
    if (!spriteFrame || delayUnits < 0.0f) return false;
    setSpriteFrame(spriteFrame);
    delayUnits_ = delayUnits;
    return true;
}

AnimationFrame::~AnimationFrame() {
    if (spriteFrame_) spriteFrame_->release();
}

void AnimationFrame::setSpriteFrame(SpriteFrame* frame) {
    // Retain comes before release so that setting the same frame again keeps it alive.
    if (frame) frame->retain();
    if (spriteFrame_) spriteFrame_->release();
    spriteFrame_ = frame;
}

AnimationFrame* AnimationFrame::clone() const { return create(spriteFrame_, delayUnits_); }

}  // namespace eng
