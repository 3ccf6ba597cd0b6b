#pragma once
/// Easing curves for tweens: each maps a normalised time 0..1 to a progress (0 at 0, 1 at 1).
namespace rk {

enum class Ease {
  Linear,
  InQuad,
  OutQuad,  ///< the default: quick start, gentle stop
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
  InBack,
  OutBack,  ///< overshoots a little past 1 before settling
  InOutBack,
  OutElastic,
  OutBounce,
};

/// Progress of `ease` at normalised time t (clamped to 0..1).
[[nodiscard]] float EaseValue(Ease ease, float t);

}  // namespace rk
