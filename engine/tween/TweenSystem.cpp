#include "engine/tween/TweenSystem.h"

#include <functional>

#include <algorithm>
#include <cmath>

namespace rk {
namespace {

constexpr double kSlack = 1e-6;

/// Writes the eased value for a point `frac` (0..1) into loop number `loop`.
void ApplyAt(detail::TweenState& s, long long loop, float frac) {
  if (!s.apply) return;
  const bool backwards = s.loopType == LoopType::Yoyo && loop % 2 == 1;
  s.apply(EaseValue(s.ease, backwards ? 1.0f - frac : frac));
}

long long LastLoop(const detail::TweenState& s) { return std::max(1, s.loops) - 1; }

/// Marks the tween ended and runs its completion callback (moved out first: it runs once).
void Finish(detail::TweenState& s, bool withCallbacks) {
  s.dead = true;
  if (withCallbacks && s.onComplete) {
    auto callback = std::move(s.onComplete);
    s.onComplete = nullptr;
    callback();
  }
}

bool Begin(detail::TweenState& s) {
  if (!s.begun) {
    s.begun = true;
    if (s.begin) s.begin();
  }
  if (s.dead) return false;
  if (!s.target.Alive()) {
    s.dead = true;
    return false;
  }
  return true;
}

}  // namespace

TweenSystem& TweenSystem::Of(Engine& engine) {
  if (auto* s = engine.GetSystem<TweenSystem>()) return *s;
  return engine.AddSystem<TweenSystem>();
}

void TweenSystem::Add(std::shared_ptr<detail::TweenState> state) { tweens_.push_back(std::move(state)); }

void TweenSystem::Tweens() {
  const Time& t = Engine::Get().time();
  Advance(t.deltaTime, t.unscaledDeltaTime);
}

void TweenSystem::Advance(float scaledSeconds, float unscaledSeconds) {
  ++depth_;
  // Tweens made by a callback during this pass first move on the next frame.
  const std::size_t count = tweens_.size();
  for (std::size_t i = 0; i < count; ++i) {
    std::shared_ptr<detail::TweenState> s = tweens_[i];  // kept alive: a callback may add tweens
    Step(*s, s->unscaled ? unscaledSeconds : scaledSeconds);
  }
  --depth_;
  Sweep();
}

void TweenSystem::Step(detail::TweenState& s, float dt) {
  if (s.dead) return;
  if (!s.target.Alive()) {
    s.dead = true;  // the target went away: nothing to animate, nobody to tell
    return;
  }
  s.elapsed += dt;
  // A hair of slack so that a frame landing on the end (to float rounding) counts as reaching it.
  const double active = s.elapsed - s.delay + kSlack;
  if (active < 0.0) return;
  if (!Begin(s)) return;
  if (s.tick) {
    s.tick(static_cast<float>(std::min<double>(dt, active)));
    return;
  }
  if (s.duration <= 0.0f) {
    if (s.endless) return;  // a zero-length endless loop has nothing to show
    ApplyAt(s, LastLoop(s), 1.0f);
    Finish(s, true);
    return;
  }
  const auto loop = static_cast<long long>(std::floor(active / s.duration));
  if (!s.endless && loop >= std::max(1, s.loops)) {
    ApplyAt(s, LastLoop(s), 1.0f);
    Finish(s, true);
    return;
  }
  const double frac = (active - static_cast<double>(loop) * s.duration) / s.duration;
  ApplyAt(s, loop, std::clamp(static_cast<float>(frac), 0.0f, 1.0f));
}

void TweenSystem::CompleteState(detail::TweenState& s, bool withCallbacks) {
  if (s.dead || s.endless) return;
  if (!s.target.Alive()) {
    s.dead = true;
    return;
  }
  if (!Begin(s)) return;
  ApplyAt(s, LastLoop(s), 1.0f);
  Finish(s, withCallbacks);
}

int TweenSystem::ForEachOf(const TweenTarget& target, bool includeEndless,
                           const std::function<void(detail::TweenState&)>& action) {
  if (target.empty()) return 0;
  ++depth_;  // callbacks may start or kill tweens while we walk
  int n = 0;
  const std::size_t count = tweens_.size();
  for (std::size_t i = 0; i < count; ++i) {
    std::shared_ptr<detail::TweenState> s = tweens_[i];
    if (s->dead || (s->endless && !includeEndless) || !(s->target == target)) continue;
    ++n;
    action(*s);
  }
  --depth_;
  Sweep();
  return n;
}

int TweenSystem::Kill(const TweenTarget& target, bool complete) {
  return ForEachOf(target, true, [&](detail::TweenState& s) {
    if (complete && !s.endless)
      CompleteState(s, true);
    else
      s.dead = true;
  });
}

int TweenSystem::Complete(const TweenTarget& target, bool withCallbacks) {
  return ForEachOf(target, false, [&](detail::TweenState& s) { CompleteState(s, withCallbacks); });
}

int TweenSystem::CountOf(const TweenTarget& target) const {
  int n = 0;
  for (const auto& s : tweens_)
    if (!s->dead && s->target == target) ++n;
  return n;
}

std::size_t TweenSystem::activeCount() const {
  return static_cast<std::size_t>(
      std::count_if(tweens_.begin(), tweens_.end(), [](const auto& s) { return !s->dead; }));
}

void TweenSystem::SceneUnloaded() {
  for (auto& s : tweens_)
    if (s->target.empty() || !s->target.Alive()) s->dead = true;
  Sweep();
}

void TweenSystem::Sweep() {
  if (depth_ > 0) return;
  std::erase_if(tweens_, [](const auto& s) { return s->dead; });
}

}  // namespace rk
