/*
 * Flies a coin to its target in a routine begun by Start: a random wait, then one step per frame
 * until the time is up or the target is gone.
 */
#include "game/screens/widgets/CoinPickup.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace game {

void CoinPickup::Start() { StartRoutine(GoToDestination()); }

float CoinPickup::SpreadSeconds() const {
  const auto& keys = scale.keys();
  // With the default curve and duration this is 0.3 * 0.6 = 0.18 seconds.
  return keys.size() >= 3 ? keys[2].time * duration : 0.0f;
}

rk::Routine CoinPickup::GoToDestination() {
  rk::Engine& engine = gameObject().engine();
  // Even a zero wait resumes on a later frame.
  co_await rk::WaitSeconds{engine.random().Range(0.0f, std::max(delay, 0.0f))};

  rk::Transform& t = transform();
  rk::Vec3 start = t.position() + rk::Vec3(0.0f, 0.0f, verticalOffset);
  const rk::Vec2 u = engine.random().InsideUnitCircle();
  const float reach = spread * static_cast<float>(engine.screen().width) * 0.5f;
  const rk::Vec3 spreadPoint = start + rk::Vec3(u.x * reach, u.y * reach, 0.0f);
  const rk::Vec3 s0 = t.localScale();
  const float spreadSeconds = SpreadSeconds();
  float elapsed = 0.0f;
  while (true) {
    // A counter that went away (the scene is going) leaves nowhere to fly.
    if (elapsed >= duration || !target) {
      engine.Destroy(gameObject());
      co_return;
    }
    // The flight's origin itself drifts outwards, covering a fraction of the remaining gap each
    // frame: at 0.2, 20% and then 36% of the way.
    if (elapsed < spreadSeconds) start += (spreadPoint - start) * spreadVelocity.Evaluate(elapsed / spreadSeconds);
    elapsed += engine.time().deltaTime;
    rk::Vec3 p = start + (target->transform().position() - start) * velocity.Evaluate(elapsed / duration);
    p.z = 2.0f;
    t.SetPosition(p);
    t.SetLocalScale(s0 * scale.Evaluate(elapsed / duration));
    co_await rk::NextFrame{};
  }
}

}  // namespace game
