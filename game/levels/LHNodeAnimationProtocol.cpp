/*
 * Loads a node's animations, chooses the one that plays and passes frame time on to it. The list
 * and the active pointer each hold a reference to the playing animation.
 */
#include "game/levels/LHNodeAnimationProtocol.h"

#include "engine/scene/Director.h"
#include "game/levels/LHAnimation.h"
#include "game/levels/LHArray.h"
#include "game/levels/LHDictionary.h"

LHNodeAnimationProtocol::LHNodeAnimationProtocol() = default;
LHNodeAnimationProtocol::~LHNodeAnimationProtocol() = default;

void LHNodeAnimationProtocol::setActiveAnimation(LHAnimation* animation) {
    activeAnimation_ = animation;
    if (animation) animation->setAnimating(true);
}

LHAnimation* LHNodeAnimationProtocol::getAnimationWithName(const std::string& name) const {
    for (const auto& a : animations_) {
        if (a->name() == name) return a.get();
    }
    return nullptr;
}

void LHNodeAnimationProtocol::createAnimationsFromDictionary(LHDictionary* dict) {
    LHArray* list = dict ? dict->arrayForKey("animations") : nullptr;
    if (!list) return;
    for (size_t i = 0; i < list->count(); ++i) {
        LHAnimation* animation = LHAnimation::createWithDictionary(list->dictAtIndex(i), this);
        // An entry that yields no animation is skipped and the rest still load.
        if (!animation) continue;
        animations_.emplace_back(animation);
        if (animation->isActive()) setActiveAnimation(animation);
    }
}

// Does not test activeAnimation_ itself; the inline visitActiveAnimation() has done so.
void LHNodeAnimationProtocol::advanceActiveAnimation(float dt) {
    // Time that passes while paused is dropped, so the animation goes on from where it stopped.
    if (eng::Director::getInstance()->isPaused()) return;
    activeAnimation_->updateTimeWithDelta(dt);
}
