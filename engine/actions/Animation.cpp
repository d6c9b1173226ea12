/*
 * Keeps a list of retained frames together with the running sum of their delay units, from which
 * the length of a loop is computed. The two filling init paths store the timing first and then the
 * frames: one wraps each sprite frame in a new one-unit frame, the other shares the frame objects
 * passed in. Code that changes the list has to change the sum in the same step.
 */
#include "engine/actions/Animation.h"

#include "engine/actions/AnimationFrame.h"
#include "engine/sprites/SpriteFrame.h"
#include "engine/sprites/SpriteFrameCache.h"

namespace eng {

Animation* Animation::create() { return createAutoreleased<Animation>(); }

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delay,
                                             unsigned int loops) {
    return createAutoreleasedWith<Animation>(&Animation::initWithSpriteFrames, frames, delay, loops);
}

Animation* Animation::create(const std::vector<AnimationFrame*>& frames, float delayPerUnit,
                             unsigned int loops) {
    return createAutoreleasedWith<Animation>(&Animation::initWithAnimationFrames, frames, delayPerUnit, loops);
}

bool Animation::init() { return true; }

bool Animation::initWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delay, unsigned int loops) {
    delayPerUnit_ = delay;
    loops_ = loops;
    for (SpriteFrame* f : frames) addSpriteFrame(f);
    return true;
}

bool Animation::initWithAnimationFrames(const std::vector<AnimationFrame*>& frames, float delayPerUnit,
                                        unsigned int loops) {
    delayPerUnit_ = delayPerUnit;
    loops_ = loops;
    setFrames(frames);
    return true;
}

Animation::~Animation() {
    for (AnimationFrame* f : frames_) f->release();
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    AnimationFrame* f = AnimationFrame::create(frame, 1.0f);
    // A null sprite frame yields no frame, and then neither the list nor the sum changes.
    if (!f) return;
    f->retain();
    frames_.push_back(f);
    totalDelayUnits_ += 1.0f;
}

bool Animation::addSpriteFrameWithName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) return false;
    addSpriteFrame(frame);
    return true;
}

void Animation::setFrames(const std::vector<AnimationFrame*>& frames) {
    std::vector<AnimationFrame*> old;
    old.swap(frames_);
    totalDelayUnits_ = 0.0f;
    for (AnimationFrame* f : frames) {
        if (!f) continue;
        f->retain();
        frames_.push_back(f);
        // Units of 1, 2 and 1 sum to 4, so at 0.1 seconds per unit one loop lasts 0.4 seconds.
        totalDelayUnits_ += f->getDelayUnits();
    }
    // Released only after the new frames are retained, so a frame present in both lists survives.
    for (AnimationFrame* f : old) f->release();
}

// Copies the frame objects, so changing a copy's delay leaves this animation alone; the sprite
// frames themselves stay shared.
Animation* Animation::clone() const {
    std::vector<AnimationFrame*> copies;
    for (AnimationFrame* f : frames_) copies.push_back(f->clone());
    Animation* a = create(copies, delayPerUnit_, loops_);
    if (a) a->setRestoreOriginalFrame(restoreOriginalFrame_);
    return a;
}

}  // namespace eng
