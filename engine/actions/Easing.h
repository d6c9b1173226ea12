// The standard easing curves, written down once. Each maps progress t to eased progress;
// all give exactly 0 at t = 0 and exactly 1 at t = 1, so eased actions land on their end
// values. Back and elastic curves leave [0, 1] in between (that is their overshoot).
#pragma once

namespace eng {
namespace Easing {

// Power curves: t^rate, t^(1/rate), and the two halves joined at t = 0.5.
float easeIn(float t, float rate);
float easeOut(float t, float rate);
float easeInOut(float t, float rate);

float quadIn(float t);
float quadOut(float t);
float quadInOut(float t);
float cubicIn(float t);
float cubicOut(float t);
float cubicInOut(float t);

float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);

float exponentialIn(float t);
float exponentialOut(float t);
float exponentialInOut(float t);

// Overshoot of the back curves.
constexpr float kBackOvershoot = 1.70158f;
float backIn(float t);
float backOut(float t);
float backInOut(float t);

// period: length of one oscillation in units of t (0.3 is the usual choice).
constexpr float kElasticPeriod = 0.3f;
float elasticIn(float t, float period);
float elasticOut(float t, float period);
float elasticInOut(float t, float period);

float bounceIn(float t);
float bounceOut(float t);
float bounceInOut(float t);

}  // namespace Easing
}  // namespace eng
