/*
 * Maps names to retained animations behind a single instance built on first use. Each entry owns
 * one reference, taken on adding and given up on replacement, removal or destruction of the cache;
 * lookups return the pointer without retaining it.
 */
#include "engine/actions/AnimationCache.h"

#include "engine/actions/Animation.h"

namespace eng {

namespace {
AnimationCache* instance = nullptr;
}  // namespace

AnimationCache* AnimationCache::getInstance() {
    if (!instance) instance = new AnimationCache();
    return instance;
}

void AnimationCache::destroyInstance() {
    delete instance;
    instance = nullptr;
}

AnimationCache::~AnimationCache() { removeAllAnimations(); }

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (!animation) return;
    // Retained before the old entry is released, so adding an animation again under its own name
    // cannot destroy it.
    animation->retain();
    auto it = animations_.find(name);
    if (it != animations_.end()) {
        it->second->release();
        it->second = animation;
    } else {
        animations_.emplace(name, animation);
    }
}

Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto it = animations_.find(name);
    return it == animations_.end() ? nullptr : it->second;
}

void AnimationCache::removeAnimation(const std::string& name) {
    auto it = animations_.find(name);
    if (it == animations_.end()) return;
    Animation* a = it->second;
    animations_.erase(it);
    a->release();
}

void AnimationCache::removeAllAnimations() {
    std::unordered_map<std::string, Animation*> old;
    // The map is emptied before the releases, so a destructor they trigger finds no stale pointers
    // in it.
    old.swap(animations_);
    for (auto& entry : old) entry.second->release();
}

}  // namespace eng
