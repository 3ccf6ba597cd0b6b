#pragma once
/// Tweens: values animated over time with easing, built with a small fluent API.
///
///   rk::Tween::Scale(panel.transform(), 1.0f, 0.5f).SetEase(rk::Ease::OutBack);
///   rk::Tween::Fade(group, 0.0f, 1.0f).OnComplete([] { ... });
///   rk::Tween::DelayedCall(2.0f, [] { ... });          // real seconds by default
///   rk::Tween::Kill(content);                            // every tween of a transform
///
/// A tween starts on the frame it is made and advances in the engine's tween phase, by the
/// scaled frame time unless SetUnscaled() is asked (delayed calls default to unscaled). Its
/// start value is read when its delay is over. A tween whose target is destroyed is dropped
/// without calling anything.
#include <functional>
#include <memory>

#include "engine/core/Transform.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenTarget.h"

namespace rk {

class CanvasGroup;  // engine/ui
class TweenSystem;

enum class LoopType {
  Restart,  ///< every loop runs from the start value to the end value
  Yoyo,     ///< loops run forward and back in turn
};

namespace detail {
/// One running tween; owned by the TweenSystem, watched by Tween handles.
struct TweenState {
  TweenTarget target;
  float duration = 0.0f;
  float delay = 0.0f;
  double elapsed = 0.0;  ///< seconds since the tween was made, delay included (double: 60 frames of 1/60 make 1)
  Ease ease = Ease::OutQuad;
  bool unscaled = false;
  int loops = 1;  ///< -1: for ever
  LoopType loopType = LoopType::Restart;
  bool endless = false;  ///< runs until killed (endless rotations, loops -1)
  bool begun = false;
  bool dead = false;
  std::function<void()> begin;               ///< reads the start value once the delay is over
  std::function<void(float)> apply;          ///< writes the eased progress 0..1 (may overshoot)
  std::function<void(float)> tick;           ///< endless motion by seconds, instead of apply
  std::function<void()> onComplete;
};
}  // namespace detail

/// Handle to a tween; cheap to copy, reads as inactive once the tween ended or was killed.
class Tween {
 public:
  Tween() = default;

  // Factories. Each starts the tween at once in the current engine's TweenSystem.
  /// Fades a canvas group's alpha to `to`.
  static Tween Fade(CanvasGroup& group, float to, float duration);
  /// Scales a transform's local scale uniformly to `to`.
  static Tween Scale(Transform& transform, float to, float duration);
  static Tween Scale(Transform& transform, const Vec3& to, float duration);
  /// Moves a transform's world position (or local position) to `to`.
  static Tween Move(Transform& transform, const Vec3& to, float duration);
  static Tween LocalMove(Transform& transform, const Vec3& to, float duration);
  /// Turns a transform about `axis` at `degreesPerSecond` until killed (linear, no easing).
  static Tween RotateForever(Transform& transform, const Vec3& axis, float degreesPerSecond,
                             Space space = Space::World);
  /// Calls `fn` after `seconds`, by default in real time (ignoring the time scale).
  static Tween DelayedCall(float seconds, std::function<void()> fn, bool unscaled = true);
  /// Tweens a float from `from` to `to`, calling `setter` with the value at every update.
  static Tween Value(float from, float to, float duration, std::function<void(float)> setter);
  /// Tweens a float property of `target`: `get` reads the start value when the tween begins,
  /// `set` writes each update. Target-keyed: Kill(target) finds it, destroying target drops it.
  static Tween Float(Object& target, std::function<float()> get, std::function<void(float)> set,
                     float to, float duration);

  // Settings, chained after a factory.
  Tween& SetDelay(float seconds);
  Tween& SetEase(Ease ease);
  Tween& SetUnscaled(bool unscaled = true);
  /// Plays `loops` times (-1: for ever).
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  Tween& OnComplete(std::function<void()> fn);
  /// Keys the tween on an object: Kill(object) finds it and the object's destruction drops it.
  Tween& SetTarget(Object& object);
  Tween& SetTarget(Transform& transform);

  /// Stops the tween where it is; with `complete` it first jumps to its end and calls back.
  void Kill(bool complete = false);
  /// Jumps to the end; the completion callback runs when asked. Endless tweens ignore it.
  void Complete(bool withCallbacks = true);
  [[nodiscard]] bool IsActive() const;

  // Target-keyed control. Each returns how many tweens it touched.
  /// Kills every tween of the target; with `complete` they jump to their end with callbacks.
  static int Kill(const Object& target, bool complete = false);
  static int Kill(const Transform& target, bool complete = false);
  /// Jumps every (non-endless) tween of the target to its end and removes it.
  static int Complete(const Object& target, bool withCallbacks = true);
  static int Complete(const Transform& target, bool withCallbacks = true);
  /// Live tweens of the target.
  [[nodiscard]] static int CountOf(const Object& target);
  [[nodiscard]] static int CountOf(const Transform& target);

  /// Starts a raw tween (for factories in other modules).
  [[nodiscard]] static Tween Start(std::shared_ptr<detail::TweenState> state);

 private:
  explicit Tween(std::weak_ptr<detail::TweenState> s) : state_(std::move(s)) {}
  [[nodiscard]] detail::TweenState* Live() const;
  std::weak_ptr<detail::TweenState> state_;
};

}  // namespace rk
