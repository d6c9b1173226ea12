/*
 * Moves a node's colour along a straight line per channel, from the colour it had at the start.
 * TintTo derives each delta from its goal at every update, while TintBy stores the deltas; both go
 * through channel(), so rounding and limits are the same.
 */
#include "engine/actions/TintTo.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace eng {

namespace {

// Clamps before the cast, since a value beyond 255 does not fit uint8_t. From 200 with delta 100,
// t 0.5 gives 250, and t 1 gives 300, stored as 255.
uint8_t channel(float from, float delta, float t) {
    return static_cast<uint8_t>(std::lround(std::clamp(from + delta * t, 0.0f, 255.0f)));
}

}  // namespace

TintTo* TintTo::create(float duration, const Color3B& color) {
    return createAutoreleased<TintTo>(duration, color);
}

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    return create(duration, Color3B(red, green, blue));
}

bool TintTo::init(float duration, const Color3B& color) {
    to_ = color;
    return initWithDuration(duration);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at each start, so a reused action begins from the colour of that moment.
    from_ = target->getColor();
}

void TintTo::update(float t) {
    if (!target_) return;
    // The difference is signed: going from 200 to 50 gives -150.
    target_->setColor(Color3B(channel(from_.r, static_cast<float>(to_.r) - from_.r, t),
                              channel(from_.g, static_cast<float>(to_.g) - from_.g, t),
                              channel(from_.b, static_cast<float>(to_.b) - from_.b, t)));
}

TintTo* TintTo::clone() const { return create(duration_, to_); }

TintBy* TintBy::create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue) {
    return createAutoreleased<TintBy>(duration, deltaRed, deltaGreen, deltaBlue);
}

bool TintBy::init(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue) {
    deltaR_ = deltaRed;
    deltaG_ = deltaGreen;
    deltaB_ = deltaBlue;
    return initWithDuration(duration);
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintBy::update(float t) {
    if (!target_) return;
    target_->setColor(Color3B(channel(from_.r, deltaR_, t), channel(from_.g, deltaG_, t),
                              channel(from_.b, deltaB_, t)));
}

TintBy* TintBy::clone() const { return create(duration_, deltaR_, deltaG_, deltaB_); }

TintBy* TintBy::reverse() const {
    // Negating an int16_t yields an int, hence the casts.
    return create(duration_, static_cast<int16_t>(-deltaR_), static_cast<int16_t>(-deltaG_),
                  static_cast<int16_t>(-deltaB_));
}

}  // namespace eng
