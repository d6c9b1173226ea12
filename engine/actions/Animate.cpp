#include "engine/actions/Animate.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Animation.h"
#include "engine/actions/AnimationFrame.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrame.h"

namespace eng {

Animate* Animate::create(Animation* animation) { return createAutoreleased<Animate>(animation); }

bool Animate::init(Animation* animation) {
    if (!animation) return false;
    animation_ = animation;
    animation_->retain();
    updateSplitTimes();
    return initWithDuration(animation->getDuration() * static_cast<float>(animation->getLoops()));
}

void Animate::updateSplitTimes() {
    splitTimes_.clear();
    const float total = animation_->getTotalDelayUnits();
    const float perUnit = total > 0.0f ? 1.0f / total : 0.0f;
    float units = 0.0f;
    for (AnimationFrame* f : animation_->getFrames()) {
        splitTimes_.push_back(units * perUnit);
        units += f->getDelayUnits();
    }
}

Animate::~Animate() {
    if (originalFrame_) originalFrame_->release();
    if (animation_) animation_->release();
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The animation is shared and may have gained or lost frames since init.
    updateSplitTimes();
    if (originalFrame_) {
        originalFrame_->release();
        originalFrame_ = nullptr;
    }
    if (animation_->getRestoreOriginalFrame()) {
        if (auto* sprite = dynamic_cast<Sprite*>(target)) {
            originalFrame_ = sprite->getSpriteFrame();
            if (originalFrame_) originalFrame_->retain();
        }
    }
    nextFrame_ = 0;
    currentFrameIndex_ = -1;
    executedLoops_ = 0;
}

void Animate::stop() {
    if (target_ && originalFrame_ && animation_->getRestoreOriginalFrame()) {
        if (auto* sprite = dynamic_cast<Sprite*>(target_)) sprite->setSpriteFrame(originalFrame_);
    }
    if (originalFrame_) {
        originalFrame_->release();
        originalFrame_ = nullptr;
    }
    ActionInterval::stop();
}

void Animate::update(float t) {
    // Every frame of every animation: the cast is done once per target.
    if (castTarget_ != target_) {
        castTarget_ = target_;
        sprite_ = dynamic_cast<Sprite*>(target_);
    }
    Sprite* sprite = sprite_;
    const auto& frames = animation_->getFrames();
    if (!sprite || frames.empty()) return;
    const unsigned int loops = animation_->getLoops();
    // Progress within the current loop; a new loop starts again from the first frame.
    if (t < 1.0f) {
        t *= static_cast<float>(loops);
        unsigned int loop = static_cast<unsigned int>(std::max(0.0f, std::floor(t)));
        if (loop > executedLoops_) {
            nextFrame_ = 0;
            executedLoops_ = loop;
        }
        t = t - std::floor(t);
    } else if (executedLoops_ + 1 < loops) {
        // Ended inside an earlier loop: the last loop runs from its first frame.
        nextFrame_ = 0;
        executedLoops_ = loops - 1;
    }
    // Frames changed while running wait for the next start.
    const int count = static_cast<int>(std::min(frames.size(), splitTimes_.size()));
    // At the very end every remaining frame is passed, so the last one stays shown.
    int shown = -1;
    for (int i = nextFrame_; i < count; ++i) {
        if (t < 1.0f && splitTimes_[static_cast<size_t>(i)] > t) break;
        shown = i;
        nextFrame_ = i + 1;
    }
    if (shown >= 0) {
        currentFrameIndex_ = shown;
        sprite->setSpriteFrame(frames[static_cast<size_t>(shown)]->getSpriteFrame());
    }
}

Animate* Animate::clone() const { return create(animation_->clone()); }

Animate* Animate::reverse() const {
    std::vector<AnimationFrame*> reversed;
    const auto& frames = animation_->getFrames();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) reversed.push_back((*it)->clone());
    Animation* a = Animation::create(reversed, animation_->getDelayPerUnit(), animation_->getLoops());
    if (!a) return nullptr;
    a->setRestoreOriginalFrame(animation_->getRestoreOriginalFrame());
    return create(a);
}

}  // namespace eng
