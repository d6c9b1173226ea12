// A frame animation: frames with delay units, the seconds one unit lasts, and the number
// of loops. One loop lasts totalDelayUnits × delayPerUnit seconds. With
// restoreOriginalFrame the sprite gets back the frame it had before the animation ran.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace eng {

class AnimationFrame;
class SpriteFrame;

class Animation : public Ref {
public:
    static Animation* create();
    // Every frame one unit long; delay = seconds per frame.
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delay = 0.0f,
                                             unsigned int loops = 1);
    static Animation* create(const std::vector<AnimationFrame*>& frames, float delayPerUnit,
                             unsigned int loops = 1);
    bool init();
    bool initWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delay, unsigned int loops);
    bool initWithAnimationFrames(const std::vector<AnimationFrame*>& frames, float delayPerUnit,
                                 unsigned int loops);
    ~Animation() override;

    // Appends a frame one unit long; a null frame is ignored.
    void addSpriteFrame(SpriteFrame* frame);
    // Appends the frame of that name from the sprite-frame cache; false when it is missing.
    bool addSpriteFrameWithName(const std::string& name);

    const std::vector<AnimationFrame*>& getFrames() const { return frames_; }
    void setFrames(const std::vector<AnimationFrame*>& frames);
    float getTotalDelayUnits() const { return totalDelayUnits_; }
    float getDelayPerUnit() const { return delayPerUnit_; }
    void setDelayPerUnit(float seconds) { delayPerUnit_ = seconds; }
    // Seconds of one loop.
    float getDuration() const { return totalDelayUnits_ * delayPerUnit_; }
    unsigned int getLoops() const { return loops_; }
    void setLoops(unsigned int loops) { loops_ = loops; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }

    Animation* clone() const;

private:
    std::vector<AnimationFrame*> frames_;  // retained
    float totalDelayUnits_ = 0.0f;
    float delayPerUnit_ = 0.0f;
    unsigned int loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

}  // namespace eng
