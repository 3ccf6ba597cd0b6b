#pragma once
/// Runs every tween of an engine in the tween phase of the frame.
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/tween/Tween.h"

namespace rk {

class TweenSystem : public EngineSystem {
 public:
  TweenSystem() = default;
  /// The engine's tween system, added on first use.
  [[nodiscard]] static TweenSystem& Of(Engine& engine);

  void Tweens() override;
  /// Tweens without a target belong to the scene that made them and go with it.
  void SceneUnloaded() override;

  void Add(std::shared_ptr<detail::TweenState> state);
  /// Advances every tween by the given scaled and unscaled seconds (the frame's own times in Tweens()).
  void Advance(float scaledSeconds, float unscaledSeconds);

  int Kill(const TweenTarget& target, bool complete);
  int Complete(const TweenTarget& target, bool withCallbacks);
  [[nodiscard]] int CountOf(const TweenTarget& target) const;
  /// Tweens still running (not ended, not killed).
  [[nodiscard]] std::size_t activeCount() const;

  /// Jumps a tween to its end; the callback runs when asked. Endless tweens are left alone.
  static void CompleteState(detail::TweenState& s, bool withCallbacks);

 private:
  void Step(detail::TweenState& s, float dt);
  void Sweep();
  /// Runs `action` on every live tween of the target (endless ones too when asked); returns how many.
  int ForEachOf(const TweenTarget& target, bool includeEndless, const std::function<void(detail::TweenState&)>& action);

  std::vector<std::shared_ptr<detail::TweenState>> tweens_;
  int depth_ = 0;  ///< advancing: removal waits until the pass is over
};

}  // namespace rk
