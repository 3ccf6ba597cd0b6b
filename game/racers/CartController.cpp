#include "game/racers/CartController.h"

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/TimedLoop.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/spline/SplinePath.h"
#include "game/racers/Cart.h"
#include "game/race/CartManager.h"
#include "game/race/GameState.h"
#include "game/race/LevelController.h"
#include "game/audio/AudioManager.h"
#include "game/track/RacingUtilityController.h"
#include "game/core/GameContext.h"

namespace game {

rk::SplinePath* CartController::spline() const { return trackSpline.Get(); }

void CartController::SetTrackSpline(rk::SplinePath* s) { trackSpline = s; }

void CartController::Visit(rk::FieldVisitor& v) {
  v("cart", cart, "trackSpline", trackSpline, "OnFinishGlideStart", OnFinishGlideStart,
    "landingCoroutine", landingCoroutine);
  FinishJumpTuning::Visit(v);
  v.State("isActive", isActive);
  v.State("trackProgress", trackProgress);  // after the landing, the finishing rank value
}

void CartController::Awake() {
  cart = gameObject().GetComponent<Cart>();
  projected_ = false;
  if (LevelController* level = GameContext::Of(*this).levelController.Get()) trackSpline = level->trackSpline;
}

void CartController::SetControllerActive(bool active) {
  isActive = active;
  if (active && cart) {
    for (const auto& fx : cart->speedBoostVFX)
      if (fx) fx->Play();
  }
}

void CartController::FixedUpdate() {
  if (!cart || !cart->rigidbody || !trackSpline) return;
  const rk::Vec3 position = cart->rigidbody->position();
  const rk::Spline& track = trackSpline->spline();
  if (!projected_ || position != projectedAt_ || &track != projectedOn_ || track.version() != projectedVersion_) {
    activeSplineSample = track.Project(position, 0.0, 1.0);
    projected_ = true;
    projectedAt_ = position;
    projectedOn_ = &track;
    projectedVersion_ = track.version();
  }
  if (!isActive) return;
  if (LevelController* level = GameContext::Of(*this).levelController.Get(); level && position.y < level->FallLimitY()) {
    SetControllerDead();  // fell past every ground: out of the race, as out of bounds
    return;
  }
  const RacingUtilityController* course = GameContext::Of(*this).racingUtilityController.Get();
  const float total = course ? course->totalTrackLengthPercent : 1.0f;
  const double p = activeSplineSample.percent;
  trackProgress = static_cast<float>(p) / total;
  if (course && p >= static_cast<double>(0.99f) && course->distanceToLandingTarget > 0.0f) {
    const float d = glm::length(rk::Vec2(position.x, position.z) - course->landingTargetXZ);
    trackProgress += (1.0f - d / course->distanceToLandingTarget) * (total - 1.0f);
  }
}

void CartController::OnLandingCollisionEnter(const rk::Collision& collision) {
  if (!isActive || !collision.gameObject) return;
  const std::string& tag = collision.gameObject->tag;
  if (tag == "Landing" || tag == "LandingPad") {
    if (!landingStarted_) {
      landingStarted_ = true;
      landingCoroutine = StartRoutine(LandingRoutine());
    }
  } else if (tag == "OutOfBounds") {
    SetControllerDead();
  }
}

void CartController::SetControllerDead() {
  SetControllerActive(false);
  if (cart) {
    cart->SetActive(false, false, false);
    cart->ToggleGlider(false);
  }
  OnDead();
}

rk::Routine CartController::SlowDownRoutine() {
  constexpr float kDuration = 2.0f;
  for (rk::TimedLoop loop(kDuration, gameObject().engine().time()); loop.Step();) {
    if (cart && cart->rigidbody) cart->SetVelocity(rk::Lerp(cart->rigidbody->velocity(), rk::Vec3(0.0f), loop.fraction()), true);
    co_await rk::NextFrame{};
  }
  if (cart && cart->rigidbody) cart->rigidbody->SetKinematic(true);
}

void CartController::ParkOutOfTheWay() {
  // Every collider of the kart moves to the knocked-out layer, so it passes through the karts.
  const int parked = gameObject().engine().layers().NameToLayer("KnockedOut");
  std::vector<rk::Collider*> colliders;
  gameObject().GetComponentsInChildren<rk::Collider>(colliders, true);
  for (rk::Collider* c : colliders) c->gameObject().SetLayer(parked);
  if (cart && cart->rigidbody) cart->rigidbody->gameObject().SetLayer(parked);
  // Its triggers (the proximity box) have nothing left to sense, and on the knocked-out layer they
  // would overlap the road and the ground instead: a big box against the track's triangles every
  // step for the rest of the race. They go off; the exits come at once.
  for (rk::Collider* c : colliders)
    if (c->isTrigger()) c->SetEnabled(false);
}

rk::Routine CartController::LandingRoutine() {
  CartManager* roster = GameContext::Of(*this).cartManager.Get();
  if (roster) {
    trackProgress = static_cast<float>((static_cast<int>(roster->activeCarts.size()) - roster->finishedActors) * 10 + 10);
    roster->finishedActors += 1;
  }
  OnLandingStarted(roster);
  if (cart) cart->ToggleGlider(false);
  rk::Vec3 v = cart && cart->rigidbody ? cart->rigidbody->velocity() : rk::Vec3(0.0f);
  v.y = 0.0f;
  if (cart)
    for (const auto& fx : cart->smokeVFX)
      if (fx) fx->Play();
  SetControllerActive(false);

  for (rk::TimedLoop loop(landingDuration, gameObject().engine().time()); loop.Step();) {
    if (cart) cart->SetVelocity(rk::Lerp(v, rk::Vec3(0.0f), loop.fraction()), true);
    co_await rk::NextFrame{};
  }

  if (cart) {
    for (const auto& fx : cart->smokeVFX)
      if (fx) fx->Stop();
    cart->SetActive(false, true, true);
    if (cart->rigidbody) cart->rigidbody->SetVelocity(rk::Vec3(0.0f));
  }
  OnLanded();
  // Parked for good: the karts still coming down pass through it instead of coming to rest on
  // its roof, where they would never touch the landing ground and the race would never end.
  // (After the landing's own look at the ground beneath, which must not see the kart itself.)
  ParkOutOfTheWay();
}

}  // namespace game
