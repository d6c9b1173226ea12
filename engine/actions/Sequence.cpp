#include "engine/actions/Sequence.h"

#include <algorithm>

namespace eng {

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return createAutoreleased<Sequence>(actions);
}

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    float end = 0.0f;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        a->retain();
        actions_.push_back(a);
        end += a->getDuration();
        ends_.push_back(end);
    }
    if (actions_.empty()) return false;
    return initWithDuration(end);
}

Sequence::~Sequence() {
    for (FiniteTimeAction* a : actions_) a->release();
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = -1;
    currentRunning_ = false;
    currentFired_ = false;
    instantFired_.assign(actions_.size(), 0);
}

void Sequence::stop() {
    if (currentRunning_) {
        currentRunning_ = false;
        actions_[static_cast<size_t>(current_)]->stop();
    }
    ActionInterval::stop();
}

bool Sequence::startChild(int index) {
    current_ = index;
    currentRunning_ = true;
    currentFired_ = false;
    actions_[static_cast<size_t>(index)]->startWithTarget(target_);
    return target_ != nullptr;
}

void Sequence::endChild(int index) {
    const size_t i = static_cast<size_t>(index);
    // An ease that swings back and forth passes an instant again: it still fires once a run.
    if (actions_[i]->getDuration() <= 0.0f) {
        if (instantFired_[i]) return;
        instantFired_[i] = 1;
    }
    actions_[i]->update(1.0f);
}

bool Sequence::advanceTo(int index) {
    // Each step below may run game code that stops this sequence (target_ becomes null).
    while (current_ < index) {
        if (current_ >= 0 && currentRunning_) {
            FiniteTimeAction* a = actions_[static_cast<size_t>(current_)];
            if (!currentFired_) endChild(current_);
            if (!target_) return false;
            currentRunning_ = false;
            a->stop();
            if (!target_) return false;
        }
        if (!startChild(current_ + 1)) return false;
        if (current_ < index) {
            // Skipped over: it still gets its end before the next starts.
            endChild(current_);
            currentFired_ = true;
            if (!target_) return false;
        }
    }
    return true;
}

void Sequence::update(float t) {
    if (!target_) return;
    const float time = t * duration_;
    const int last = static_cast<int>(actions_.size()) - 1;
    // The child whose span holds the time; zero-length children at the time are passed.
    int index = last;
    for (int i = 0; i <= last; ++i) {
        if (ends_[static_cast<size_t>(i)] > time) {
            index = i;
            break;
        }
    }
    if (time > duration_ && t < 1.0f) {
        // Overshoot of an ease before the end: the last child with a duration runs past
        // its end; trailing instants wait for the real end (t = 1).
        for (int i = last; i >= 0; --i) {
            if (actions_[static_cast<size_t>(i)]->getDuration() > 0.0f) {
                index = i;
                break;
            }
        }
    }
    if (index > current_) {
        if (!advanceTo(index)) return;
    } else if (index < current_) {
        // Going back (an ease such as back or elastic): switch to the earlier child
        // without replaying what lies between.
        if (currentRunning_) {
            currentRunning_ = false;
            actions_[static_cast<size_t>(current_)]->stop();
            if (!target_) return;
        }
        if (!startChild(index)) return;
    }
    FiniteTimeAction* a = actions_[static_cast<size_t>(current_)];
    const float d = a->getDuration();
    if (d <= 0.0f) {
        if (currentFired_) return;
        currentFired_ = true;
        endChild(current_);
        return;
    }
    const float start = ends_[static_cast<size_t>(current_)] - d;
    // At the sequence's end the last child gets exactly 1, not (end - start) / d.
    float local = (t == 1.0f && current_ == last) ? 1.0f : (time - start) / d;
    a->update(local);
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* a : actions_) copies.push_back(a->clone());
    return create(copies);
}

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        FiniteTimeAction* r = (*it)->reverse();
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return create(reversed);
}

}  // namespace eng
