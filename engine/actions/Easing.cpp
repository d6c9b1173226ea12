/*
 * Pure functions from progress to eased progress, with no shared state. The in-out forms stretch t
 * to twice its range and join two half-height curves at the middle, where both give 0.5. Most
 * curves return the ends early; the plain quadratic and cubic ones need no such check because
 * their arithmetic is exact there.
 */
#include "engine/actions/Easing.h"

#include <cmath>

namespace eng {
namespace Easing {

namespace {

constexpr float kPiF = 3.14159265358979323846f;

// The closed forms below are exact at 0 and 1 only up to rounding; pin the ends so that
// an eased action reaches its end value bit for bit.
inline bool atEnd(float t) { return t == 0.0f || t == 1.0f; }

}  // namespace

float easeIn(float t, float rate) {
    if (atEnd(t)) return t;
    return std::pow(t, rate);
}

float easeOut(float t, float rate) {
    if (atEnd(t)) return t;
    // The rate must not be zero, since it divides here.
    return std::pow(t, 1.0f / rate);
}

float easeInOut(float t, float rate) {
    if (atEnd(t)) return t;
    t *= 2.0f;
    // With rate 2, t = 0.25 doubles to 0.5 and gives 0.125; t = 0.75 doubles to 1.5 and gives
    // 0.875, the mirror value.
    if (t < 1.0f) return 0.5f * std::pow(t, rate);
    return 1.0f - 0.5f * std::pow(2.0f - t, rate);
}

float quadIn(float t) { return t * t; }
float quadOut(float t) { return -t * (t - 2.0f); }
float quadInOut(float t) {
    if (atEnd(t)) return t;
    t *= 2.0f;
    if (t < 1.0f) return 0.5f * t * t;
    t -= 1.0f;
    // For t = 0.75 the shifted t is 0.5, and the result is 0.875.
    return -0.5f * (t * (t - 2.0f) - 1.0f);
}

float cubicIn(float t) { return t * t * t; }
float cubicOut(float t) {
    t -= 1.0f;
    return t * t * t + 1.0f;
}
float cubicInOut(float t) {
    if (atEnd(t)) return t;
    t *= 2.0f;
    if (t < 1.0f) return 0.5f * t * t * t;
    t -= 2.0f;
    return 0.5f * (t * t * t + 2.0f);
}

float sineIn(float t) {
    if (atEnd(t)) return t;
    return 1.0f - std::cos(t * kPiF * 0.5f);
}

float sineOut(float t) {
    if (atEnd(t)) return t;
    return std::sin(t * kPiF * 0.5f);
}

float sineInOut(float t) {
    if (atEnd(t)) return t;
    return -0.5f * (std::cos(kPiF * t) - 1.0f);
}

float exponentialIn(float t) {
    // More than rounding is at stake here: at t = 0 the formula gives 2^-10, about 0.001, not 0.
    if (atEnd(t)) return t;
    return std::pow(2.0f, 10.0f * (t - 1.0f));
}

float exponentialOut(float t) {
    if (atEnd(t)) return t;
    return 1.0f - std::pow(2.0f, -10.0f * t);
}

float exponentialInOut(float t) {
    if (atEnd(t)) return t;
    t *= 2.0f;
    if (t < 1.0f) return 0.5f * std::pow(2.0f, 10.0f * (t - 1.0f));
    return 0.5f * (2.0f - std::pow(2.0f, -10.0f * (t - 1.0f)));
}

float backIn(float t) {
    if (atEnd(t)) return t;
    const float s = kBackOvershoot;
    // Negative while t is below s / (s + 1), about 0.63, so the value first backs away from its
    // goal.
    return t * t * ((s + 1.0f) * t - s);
}

float backOut(float t) {
    if (atEnd(t)) return t;
    const float s = kBackOvershoot;
    t -= 1.0f;
    return t * t * ((s + 1.0f) * t + s) + 1.0f;
}

float backInOut(float t) {
    if (atEnd(t)) return t;
    // A larger overshoot deepens the dip of each half, which the factor 0.5 then halves.
    const float s = kBackOvershoot * 1.525f;
    t *= 2.0f;
    if (t < 1.0f) return 0.5f * (t * t * ((s + 1.0f) * t - s));
    t -= 2.0f;
    return 0.5f * (t * t * ((s + 1.0f) * t + s)) + 1.0f;
}

float elasticIn(float t, float period) {
    // A period of zero or less would break the division below, so the curve falls back to linear.
    if (atEnd(t) || period <= 0.0f) return t;
    // A quarter-period shift puts the sine at -1 when the shifted t is 0, which makes the curve
    // meet 1 at its end.
    const float s = period / 4.0f;
    t -= 1.0f;
    return -std::pow(2.0f, 10.0f * t) * std::sin((t - s) * kPiF * 2.0f / period);
}

float elasticOut(float t, float period) {
    if (atEnd(t) || period <= 0.0f) return t;
    const float s = period / 4.0f;
    return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * kPiF * 2.0f / period) + 1.0f;
}

float elasticInOut(float t, float period) {
    if (atEnd(t) || period <= 0.0f) return t;
    const float s = period / 4.0f;
    // Now runs from -1 to 1; at 0 both branches give 0.5.
    t = t * 2.0f - 1.0f;
    if (t < 0.0f) return -0.5f * std::pow(2.0f, 10.0f * t) * std::sin((t - s) * kPiF * 2.0f / period);
    return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * kPiF * 2.0f / period) * 0.5f + 1.0f;
}

float bounceOut(float t) {
    if (atEnd(t)) return t;
    // 7.5625 is 2.75 squared, so this first arc reaches 1 exactly at t = 1 / 2.75.
    if (t < 1.0f / 2.75f) return 7.5625f * t * t;
    if (t < 2.0f / 2.75f) {
        // Centres the parabola on the arc's lowest point, 0.75; at either edge the square term
        // adds 0.25 and the arc touches 1. The later arcs work alike with shallower dips.
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

float bounceIn(float t) {
    if (atEnd(t)) return t;
    // The same bounces turned round in both time and value, so the small ones come first.
    return 1.0f - bounceOut(1.0f - t);
}

float bounceInOut(float t) {
    if (atEnd(t)) return t;
    if (t < 0.5f) return 0.5f * bounceIn(t * 2.0f);
    return 0.5f * bounceOut(t * 2.0f - 1.0f) + 0.5f;
}

}  // namespace Easing
}  // namespace eng
