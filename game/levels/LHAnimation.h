// LHAnimation: a keyframe timeline of one level node: its tracks, frames per second, length
// in frames and repetitions (0: forever). Time is in seconds; a play ends when the time
// passes the length, then the next repetition starts at 0 (time beyond the end is dropped),
// or, after the last, the node is left on the final pose and stops playing it. The scene
// hears of each finished repetition and play.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

class LHAnimationProperty;
class LHDictionary;
class LHNodeAnimationProtocol;
class LHScene;
namespace eng {
class Node;
}

class LHAnimation : public eng::Ref {
public:
    // Autoreleased, or null (after the loader's message) when it cannot play: frames per
    // second not above 0, or a length that is not a finite number.
    static LHAnimation* createWithDictionary(LHDictionary* dict, LHNodeAnimationProtocol* node);
    virtual bool initWithDictionary(LHDictionary* dict, LHNodeAnimationProtocol* node);

    LHNodeAnimationProtocol* node() const { return node_; }
    // The animated node as an engine node (null when it is none).
    eng::Node* engineNode() const;
    const std::string& name() const { return name_; }
    bool isActive() const { return active_; }
    // Stores the flag and makes the node play this animation (true) or none (false).
    void setActive(bool active);
    int repetitions() const { return repetitions_; }
    int repetitionsDone() const { return repetitionsDone_; }
    float currentTime() const { return currentTime_; }
    bool animating() const { return animating_; }
    void setAnimating(bool animating) { animating_ = animating; }
    float fps() const { return fps_; }
    float totalFrames() const { return totalFrames_; }
    float totalTime() const;
    float currentFrame() const;
    const std::vector<eng::RefPtr<LHAnimationProperty>>& properties() const { return properties_; }

    // From the start: one-shot frames re-armed, time 0, no repetitions done.
    void restart();
    // Re-arms the sprite-frame changes of the top-level tracks' frames from frame n on.
    void resetOneShotFramesStartingFromFrameNumber(int n);
    void resetOneShotFrames() { resetOneShotFramesStartingFromFrameNumber(0); }
    bool didFinishAllRepetitions() const;

    // While animating: the time moves on by dt seconds.
    void updateTimeWithDelta(float dt);
    void updateTimeWithValue(float t) { setCurrentTime(t); }
    void setCurrentFrame(float frame);
    // Poses the node at t, then handles the end of a play.
    void setCurrentTime(float t);
    // Poses the node at t (at most the length).
    void animateNodeToTime(float t);
    void updateNodeWithAnimationProperty(LHAnimationProperty* track, float t);

    LHScene* scene() const;
    // A key frame's position (y already turned upwards) as node's position.
    eng::Vec2 convertFramePosition(const eng::Vec2& point, eng::Node* node) const;

protected:
    LHAnimation() = default;

private:
    LHNodeAnimationProtocol* node_ = nullptr;  // the owner
    int repetitions_ = 0;
    float totalFrames_ = 0;
    std::string name_;
    bool active_ = false;
    float fps_ = 0;
    std::vector<eng::RefPtr<LHAnimationProperty>> properties_;
    int repetitionsDone_ = 0;
    float currentTime_ = 0;
    bool animating_ = false;
};
