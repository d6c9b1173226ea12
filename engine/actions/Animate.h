// Plays a frame animation on a sprite: over loops × the animation's duration the sprite
// shows each frame from its share of the loop on. Targets other than sprites are left
// alone. With the animation's restoreOriginalFrame the sprite's earlier frame comes back
// when the action stops.
#pragma once

#include <vector>

#include "engine/actions/ActionInterval.h"

namespace eng {

class Animation;
class Sprite;
class SpriteFrame;

class Animate : public ActionInterval {
public:
    // Null for a null animation.
    static Animate* create(Animation* animation);
    bool init(Animation* animation);
    ~Animate() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animate* clone() const override;
    // The frames in reverse order.
    Animate* reverse() const override;

    Animation* getAnimation() const { return animation_; }
    // Index of the frame shown last, -1 before the first.
    int getCurrentFrameIndex() const { return currentFrameIndex_; }

private:
    void updateSplitTimes();

    Animation* animation_ = nullptr;       // retained
    SpriteFrame* originalFrame_ = nullptr;  // retained while running
    std::vector<float> splitTimes_;        // start of each frame within a loop, 0..1
    int nextFrame_ = 0;
    int currentFrameIndex_ = -1;
    unsigned int executedLoops_ = 0;
    Node* castTarget_ = nullptr;  // the target sprite_ was cast from
    Sprite* sprite_ = nullptr;
};

}  // namespace eng
