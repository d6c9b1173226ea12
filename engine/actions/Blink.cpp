/*
 * Derives visibility from progress alone, so skipped frames cannot put the blinking out of step.
 * The visibility saved at start is put back both at full progress and on stop.
 */
#include "engine/actions/Blink.h"

#include <cmath>

#include "engine/scene/Node.h"

namespace eng {

Blink* Blink::create(float duration, int blinks) { return createAutoreleased<Blink>(duration, blinks); }

bool Blink::init(float duration, int blinks) {
    // Also keeps the division by the blink count in update valid.
    if (blinks <= 0) return false;
    blinks_ = blinks;
    return initWithDuration(duration);
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    originalVisible_ = target->isVisible();
}

void Blink::stop() {
    // Covers a stop in the middle of a hidden half.
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}

void Blink::update(float t) {
    if (!target_) return;
    if (t >= 1.0f) {
        target_->setVisible(originalVisible_);
        return;
    }
    // Hidden in the first half of each blink, shown in the second.
    float slice = 1.0f / static_cast<float>(blinks_);
    // With two blinks a slice is 0.5: t = 0.6 leaves 0.1, hidden; t = 0.9 leaves 0.4, shown.
    float m = std::fmod(t, slice);
    target_->setVisible(m > slice / 2.0f);
}

Blink* Blink::clone() const { return create(duration_, blinks_); }
Blink* Blink::reverse() const { return create(duration_, blinks_); }

}  // namespace eng
