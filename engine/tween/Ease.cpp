/*
 * Turns a tween's time into its progress through closed-form curves, keeping no state between
 * calls. EaseValue clamps the time and picks the formula, leaving only the bounce to a piecewise
 * helper. The back and elastic curves leave 0..1 on the way, so a caller can't treat the result as
 * a bounded fraction.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>

namespace rk {
namespace {

constexpr float kPiF = 3.14159265358979323846f;
constexpr float kBack = 1.70158f;           // the usual ~10 % overshoot
// InOutBack halves each of its two arcs; this larger constant, about 2.595, brings the halved
// overshoot back to about 10 %.
constexpr float kBackInOut = kBack * 1.525f;

// Four arcs of one parabola, each shifted to its own low point and meeting the next at 1. For t =
// 0.5 the second arc gives 7.5625 * 0.04545² + 0.75, about 0.766.
float OutBounce(float t) {
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

}  // namespace

float EaseValue(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      const float u = 1.0f - t;
      return 1.0f - u * u * u;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4.0f * t * t * t;
      const float u = 1.0f - t;
      return 1.0f - 4.0f * u * u * u;
    }
    case Ease::InSine:
      return 1.0f - std::cos(t * kPiF * 0.5f);
    case Ease::OutSine:
      return std::sin(t * kPiF * 0.5f);
    case Ease::InOutSine:
      return 0.5f * (1.0f - std::cos(kPiF * t));
    case Ease::InBack:
      return t * t * ((kBack + 1.0f) * t - kBack);
    case Ease::OutBack: {
      const float u = t - 1.0f;
      return 1.0f + u * u * ((kBack + 1.0f) * u + kBack);
    }
    case Ease::InOutBack: {
      if (t < 0.5f) {
        const float u = 2.0f * t;
        return 0.5f * u * u * ((kBackInOut + 1.0f) * u - kBackInOut);
      }
      // Here u runs from -1 to 0, so the result goes from 0.5, where the first half ended, to 1.
      const float u = 2.0f * t - 2.0f;
      return 0.5f * (u * u * ((kBackInOut + 1.0f) * u + kBackInOut) + 2.0f);
    }
    case Ease::OutElastic: {
      // The formula gives about 1.0005 at t = 1, so both ends are returned exactly.
      if (t <= 0.0f || t >= 1.0f) return t;
      constexpr float period = 2.0f * kPiF / 3.0f;
      return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * period) + 1.0f;
    }
    case Ease::OutBounce:
      return OutBounce(t);
  }
  return t;
}

}  // namespace rk
