/*
 * Carries out the two item effects and the rocket's impact. Both items act in Start on behalf of
 * effector, so effector has to be set before Start runs. ItemSpeed boosts the kart and destroys
 * itself; ItemRocket picks a target and a spline once, then Flight moves it frame by frame,
 * following the track until the target is within lock-on distance and steering straight at it from
 * there. A hit raises OnTargetHit, and the rocket's removal is then left to the listener, such as
 * RocketImpact::Explode.
 */
#include "game/track/objects/Item.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/spline/SplinePath.h"
#include "game/racers/Cart.h"
#include "game/racers/CartController.h"
#include "game/race/CartManager.h"
#include "game/presentation/Haptic.h"
#include "game/race/LevelController.h"
#include "game/audio/AudioManager.h"
#include "game/racers/control/OpponentCartController.h"
#include "game/racers/control/PlayerCartController.h"
#include "game/core/GameContext.h"

namespace game {

namespace {

int IndexOf(const std::vector<rk::Ref<Cart>>& carts, const Cart* cart) {
  for (std::size_t i = 0; i < carts.size(); ++i)
    if (cart && carts[i].Get() == cart) return static_cast<int>(i);
  return -1;
}

rk::Vec3 BodyPosition(const Cart& cart) {
  const rk::Rigidbody* body = cart.rigidbody.Get();
  return body ? body->position() : cart.transform().position();
}

}  // namespace

void ItemSpeed::Start() {
  if (CartController* controller = effector.Get())
    if (Cart* cart = controller->cart.Get()) cart->Boost(speedBoostStrength, speedBoostDuration, true);
  gameObject().engine().Destroy(gameObject());
}

Cart* ItemRocket::ChooseTarget(const CartController& launcher) {
  const CartManager* roster = GameContext::Of(launcher).cartManager.Get();
  if (!roster) return nullptr;
  const std::vector<rk::Ref<Cart>>& carts = roster->activeCarts;
  // activeCarts is in race order, so the kart one index lower is one place ahead: a launcher at
  // index 2 chases index 1. Index 0 gives -1 and a launcher missing from the list gives -2; both
  // go on to the search below.
  const int i = IndexOf(carts, launcher.cart.Get()) - 1;
  if (i >= 0) return carts[static_cast<std::size_t>(i)].Get();
  // The launcher leads: the first opponent that is not the launcher and is still racing.
  for (const rk::Ref<OpponentCartController>& opponent : roster->opponentCarts) {
    const OpponentCartController* o = opponent.Get();
    if (!o || o == &launcher) continue;
    const int k = IndexOf(carts, o->cart.Get());
    if (k >= 0) return carts[static_cast<std::size_t>(k)].Get();
  }
  return nullptr;
}

void ItemRocket::Start() {
  CartController* launcher = effector.Get();
  if (!launcher || !launcher->cart) {
    gameObject().engine().Destroy(gameObject());
    return;
  }
  trackSpline_ = launcher->spline();
  // When the launcher has no spline, the rocket uses the level's; with neither, it flies straight
  // on.
  if (!trackSpline_)
    if (LevelController* level = GameContext::Of(*this).levelController.Get()) trackSpline_ = level->trackSpline;
  target_ = ChooseTarget(*launcher);
  travelStartPercent = static_cast<float>(launcher->activeSplineSample.percent);
  pathLength = trackSpline_ ? trackSpline_->CalculateLength(0.0, 1.0) : 0.0f;
  transform().SetPosition(BodyPosition(*launcher->cart) + rk::Vec3(0.0f, -0.5f, 0.0f));
  (void)StartRoutine(Flight());
  launchedByPlayer_ = launcher->presentsRace();
  if (launchedByPlayer_) {
    if (AudioManager* audio = GameContext::Of(*this).audioManager.Get()) audio->Play("Rocket_Launch", -1.0f, -1.0f);
    PlayHaptic(*this, rk::HapticKind::LightImpact);
  }
}

void ItemRocket::ImpactFeedback(Cart* hit) const {
  const CartController* victim = hit ? hit->cartController() : nullptr;
  const bool playerHit = victim && victim->presentsRace();
  // Only rockets that concern the player are heard and felt: being flipped hits hard, one's own
  // rocket landing on someone ahead is a firm confirmation.
  if (!playerHit && !launchedByPlayer_) return;
  if (AudioManager* audio = GameContext::Of(*this).audioManager.Get()) audio->Play("Rocket_Impact", -1.0f, -1.0f);
  PlayHaptic(*this, playerHit ? rk::HapticKind::HeavyImpact : rk::HapticKind::MediumImpact);
}

rk::Routine ItemRocket::Flight() {
  rk::Engine& engine = gameObject().engine();
  float travelled = 0.0f;
  float withoutTarget = 0.0f;
  while (true) {
    const float dt = engine.time().deltaTime;
    travelled += travelSpeed * dt;
    rk::Transform& self = transform();
    Cart* chased = target_.Get();
    // A missing target gives distance 0, which keeps the end-of-track test below from firing; such
    // a rocket goes by lifetimeWithoutTarget instead.
    const float d = chased ? rk::Distance(BodyPosition(*chased), self.position()) : 0.0f;
    // Starting at 0.25 on a 600-unit track, 2 seconds at speed 60 give 0.25 + 120 / 600 = 0.45.
    // The value can pass 1, which the end test below relies on, so only the spline lookup clamps
    // it.
    const float percent = pathLength > 0.0f ? travelStartPercent + travelled / pathLength : 1.0f;
    if (!chased || d > targetLockOnDistance) {
      // Along the track, at the flight height.
      if (rk::SplinePath* spline = trackSpline_.Get()) {
        const rk::SplineSample s = spline->Evaluate(std::clamp(percent, 0.0f, 1.0f));
        const rk::Vec3 ahead = self.position() + s.forward;
        self.LookAt(ahead, rk::Vec::Up);
        const rk::Vec3 goal(ahead.x, s.position.y + pathOffset.y, ahead.z);
        // Closes a share of 4 * dt of the gap to the flight height, 0.2 at dt 0.05; the clamp
        // prevents overshooting on long frames.
        self.SetPosition(rk::Lerp(self.position(), goal, std::clamp(4.0f * dt, 0.0f, 1.0f)));
      }
    } else if (d < 1.5f) {
      hit_ = true;
    } else {
      self.LookAt(BodyPosition(*chased) + rk::Vec3(0.0f, -0.5f, 0.0f), rk::Vec::Up);
    }
    self.SetPosition(self.position() + self.forward() * (travelSpeed * dt));
    if (!chased) withoutTarget += dt;
    co_await rk::NextFrame{};
    if (hit_) {
      // target_ is read again because the kart may have gone during the frame wait; the impact is
      // then still raised, but no kart is flipped.
      ImpactFeedback(target_.Get());
      OnTargetHit.Raise();
      if (Cart* t = target_.Get()) t->OnRocketHit();
      co_return;
    }
    // Nobody to chase, or the track has run out under a rocket that never closed in: it goes.
    if ((!target_ && withoutTarget >= lifetimeWithoutTarget) || (percent > 1.0f && !(d <= targetLockOnDistance))) {
      engine.Destroy(gameObject());
      co_return;
    }
  }
}

void RocketImpact::Explode() {
  if (rk::ParticleSystem* burst = impactVFX.Get()) burst->Play();
  if (rk::GameObject* b = body.Get()) b->SetActive(false);
  if (rk::ParticleSystem* t = trail.Get()) t->Stop();
  // The delay leaves the burst and the trail time to fade.
  gameObject().engine().Destroy(gameObject(), removeDelay);
}

}  // namespace game
