// LHNodeAnimationProtocol: what every animatable level node carries: its keyframe
// animations (in file order, owned) and the one that plays. The node reads them while it
// loads and advances the playing one by the frame time in each of its draw passes.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"

class LHAnimation;
class LHDictionary;

class LHNodeAnimationProtocol {
public:
    LHNodeAnimationProtocol();
    virtual ~LHNodeAnimationProtocol();

    // Makes it the playing animation (null: none); a non-null one starts animating.
    virtual void setActiveAnimation(LHAnimation* animation);
    // The first animation of that exact name, or null.
    virtual LHAnimation* getAnimationWithName(const std::string& name) const;
    // Reads "animations"; an animation marked active plays (the last such one).
    virtual void createAnimationsFromDictionary(LHDictionary* dict);
    // Advances the playing animation by dt seconds (nothing while the engine is paused).
    // Every level node asks on every visit and few play one: the test is inline.
    void visitActiveAnimation(float dt) {
        if (activeAnimation_) advanceActiveAnimation(dt);
    }

    LHAnimation* getActiveAnimation() const { return activeAnimation_.get(); }
    const std::vector<eng::RefPtr<LHAnimation>>& getAnimations() const { return animations_; }

private:
    void advanceActiveAnimation(float dt);

    std::vector<eng::RefPtr<LHAnimation>> animations_;
    eng::RefPtr<LHAnimation> activeAnimation_;
};
