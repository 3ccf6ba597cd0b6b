/*
 * Follows a kart along the track spline and takes it through the end of its run. While active,
 * each physics step turns the kart's position into trackProgress; touching the landing ground
 * starts one landing routine, and touching an out-of-bounds object ends the run at once. Both
 * endings clear isActive, which stops progress updates and makes later contacts ignored. The
 * landing routine fixes the final ranking value first, then brakes, announces and parks the kart.
 */
#include "game/core/CartController.h"

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/TimedLoop.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/spline/SplinePath.h"
#include "game/core/Cart.h"
#include "game/core/CartManager.h"
#include "game/core/GameState.h"
#include "game/core/LevelController.h"
#include "game/progression/AudioManager.h"
#include "game/track/RacingUtilityController.h"

namespace game {

rk::SplinePath* CartController::spline() const { return trackSpline.Get(); }

void CartController::SetTrackSpline(rk::SplinePath* s) { trackSpline = s; }

void CartController::Visit(rk::FieldVisitor& v) { v(cart, trackSpline, OnFinishGlideStart, landingCoroutine); }

void CartController::Awake() {
  cart = gameObject().GetComponent<Cart>();
  if (LevelController* level = LevelController::Instance()) trackSpline = level->trackSpline;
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
  // The sample is refreshed even while inactive; only the progress below waits for isActive.
  activeSplineSample = trackSpline->Project(position, 0.0, 1.0);
  if (!isActive) return;
  const RacingUtilityController* course = RacingUtilityController::Instance();
  const float total = course ? course->totalTrackLengthPercent : 1.0f;
  const double p = activeSplineSample.percent;
  // Progress is scaled by the course total: with a total of 1.25, percent 0.5 gives 0.4.
  trackProgress = static_cast<float>(p) / total;
  // The percent cannot pass 1, so near the spline's end horizontal closeness to the landing target
  // adds to it: with a total of 1.25 and half the distance left, 0.125. The positive distance
  // check keeps the division valid.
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
      // Set before the routine starts, so a second landing contact cannot launch another one and
      // count the kart twice.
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
    // Blends from the current velocity, not the starting one, so the braking compounds: at
    // fraction 0.5 whatever speed is left is halved.
    if (cart && cart->rigidbody) cart->SetVelocity(rk::Lerp(cart->rigidbody->velocity(), rk::Vec3(0.0f), loop.fraction()), true);
    co_await rk::NextFrame{};
  }
  if (cart && cart->rigidbody) cart->rigidbody->SetKinematic(true);
}

void CartController::ParkOutOfTheWay() {
  rk::Engine& engine = gameObject().engine();
  const int parked = engine.layers().NameToLayer("KnockedOut");
  // A negative index means the layer does not exist, and the kart then keeps its layers and
  // triggers.
  if (parked < 0 || !cart) return;
  std::vector<rk::Collider*> colliders;
  cart->gameObject().GetComponentsInChildren<rk::Collider>(colliders, true);
  for (rk::Collider* c : colliders) {
    c->gameObject().SetLayer(parked);
    // A trigger (the proximity box) has nothing left to sense; on this layer it would only
    // overlap the ground every step. Its exits come at once.
    if (c->isTrigger()) c->SetEnabled(false);
  }
}

rk::Routine CartController::LandingRoutine() {
  CartManager* roster = CartManager::Instance();
  if (roster) {
    // Earlier finishers get higher values, so this must be read before the count grows: with eight
    // karts listed both times, the first gets 90 and the second 80.
    trackProgress = static_cast<float>((static_cast<int>(roster->activeCarts.size()) - roster->finishedActors) * 10 + 10);
    roster->finishedActors += 1;
  }
  OnLandingStarted(roster);
  if (cart) cart->ToggleGlider(false);
  rk::Vec3 v = cart && cart->rigidbody ? cart->rigidbody->velocity() : rk::Vec3(0.0f);
  // Captured once and flattened, so the loop below fades evenly from one horizontal velocity.
  v.y = 0.0f;
  if (cart)
    for (const auto& fx : cart->smokeVFX)
      if (fx) fx->Play();
  // From here FixedUpdate no longer overwrites the ranking value set above.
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
