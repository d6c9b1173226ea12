/*
 * Runs its children side by side on one target, for as long as the longest of them. Update
 * rescales the spawn's progress to each shorter child's duration and ends that child once. Child
 * code may stop the spawn, which clears target_, so the loops check it.
 */
#include "engine/actions/Spawn.h"

#include <algorithm>

#include "engine/actions/DelayTime.h"
#include "engine/actions/Sequence.h"

namespace eng {

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    return createAutoreleased<Spawn>(actions);
}

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    float longest = 0.0f;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        // Balanced by the release in the destructor.
        a->retain();
        actions_.push_back(a);
        longest = std::max(longest, a->getDuration());
    }
    if (actions_.empty()) return false;
    finished_.assign(actions_.size(), 0);
    return initWithDuration(longest);
}

Spawn::~Spawn() {
    for (FiniteTimeAction* a : actions_) a->release();
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    std::fill(finished_.begin(), finished_.end(), 0);
    // Set before the children start, so that a stop from within one of them still reaches the
    // children.
    running_ = true;
    for (FiniteTimeAction* a : actions_) {
        a->startWithTarget(target);
        if (!target_) return;
    }
}

void Spawn::stop() {
    if (running_) {
        running_ = false;
        for (FiniteTimeAction* a : actions_) a->stop();
    }
    ActionInterval::stop();
}

void Spawn::update(float t) {
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (!target_) return;  // a child's code stopped the spawn
        FiniteTimeAction* a = actions_[i];
        const float d = a->getDuration();
        if (d >= duration_ && d > 0.0f) {
            // As long as the spawn: gets t as it is, overshoot of an ease included.
            a->update(t);
            continue;
        }
        // A finished child gets no more updates, even if an ease swings back before its end.
        if (finished_[i]) continue;
        // In a spawn of 4 seconds, a child of 1 second reaches 1 at t = 0.25. An instant child
        // gets 1 on the first update.
        float local = d > 0.0f ? t * duration_ / d : 1.0f;
        if (t == 1.0f || local >= 1.0f) {
            finished_[i] = 1;
            local = 1.0f;
        }
        a->update(local);
    }
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* a : actions_) copies.push_back(a->clone());
    return create(copies);
}

Spawn* Spawn::reverse() const {
    // Each child reversed; shorter ones wait first so that all still end together.
    std::vector<FiniteTimeAction*> reversed;
    for (FiniteTimeAction* a : actions_) {
        FiniteTimeAction* r = a->reverse();
        if (!r) return nullptr;
        // With children of 1 and 3 seconds, the reversed short one waits 2 seconds first.
        if (r->getDuration() < duration_) r = Sequence::create(DelayTime::create(duration_ - r->getDuration()), r);
        reversed.push_back(r);
    }
    return create(reversed);
}

}  // namespace eng
