#pragma once
/// The loop of a stepped routine that follows a curve or lasts a duration:
///
///   for (rk::TimedLoop loop(duration, engine.time()); loop.Step();) {
///     Apply(curve.Evaluate(loop.fraction()));
///     co_await rk::NextFrame{};
///   }
///
/// t starts at minus one frame time and grows by the frame time at the top of each step, so the
/// first step sees t = 0 and the loop ends after the first step that reaches the duration.
#include "engine/core/Time.h"

namespace rk {

class TimedLoop {
 public:
  TimedLoop(float duration, const Time& time) : duration_(duration), time_(&time), t_(-time.deltaTime) {}

  /// Advances t by this frame's time; false once the previous step reached the duration.
  [[nodiscard]] bool Step() {
    if (t_ >= duration_) return false;
    t_ += time_->deltaTime;
    return true;
  }
  /// Seconds since the loop began (0 in the first step).
  [[nodiscard]] float t() const { return t_; }
  /// t over the duration.
  [[nodiscard]] float fraction() const { return t_ / duration_; }
  [[nodiscard]] float duration() const { return duration_; }

 private:
  float duration_;
  const Time* time_;
  float t_;
};

}  // namespace rk
