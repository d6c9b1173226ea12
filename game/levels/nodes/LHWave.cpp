/*
 * Evaluates one wave: step changes the state and valueAt only reads it, so edges moved from
 * outside reach the edge taper once step has refreshed halfWidth and center.
 */
#include "game/levels/nodes/LHWave.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

float LHWave::sinEaseOut(float t, float b, float c, float d) {
    return static_cast<float>(b + c * std::sin(t / d * (kPi / 2)));
}

float LHWave::sinEaseInOut(float t, float b, float c, float d) {
    return static_cast<float>(b - (c * 0.5) * (std::cos(kPi * t / d) - 1));
}

void LHWave::step() {
    if (amplitudeEase) {
        // The count is read before it grows: from 20 over 10 steps, sinEaseOut gives 20 first and
        // about 5.9 at count 5.
        height = amplitudeEase(static_cast<float>(stepCount), startHeight, -startHeight, static_cast<float>(duration));
        stepCount += 1;
    }
    phase += phaseSpeed;
    left += edgeSpeed;
    right += edgeSpeed;
    halfWidth = (right - left) * 0.5f;
    center = left + halfWidth;
}

float LHWave::valueAt(float x) const {
    if (x < left || x > right) return 0.0f;
    float v = (shape ? shape((x - left + phase) / wavelength) : 1.0f) * height;
    if (edgeEase) {
        const float d = std::trunc(std::fabs(x - center));  // whole points from the centre
        v = edgeEase(d, v, -v, halfWidth);
    }
    // A wavelength or half width of 0 can give NaN, which must not reach the surface.
    return std::isfinite(v) ? v : 0.0f;
}

bool LHWave::isFinished(float waterWidth) const {
    if (right <= 0.0f && edgeSpeed <= 0.0f) return true;
    if (left >= waterWidth && edgeSpeed >= 0.0f) return true;
    return amplitudeEase && stepCount >= duration;
}
