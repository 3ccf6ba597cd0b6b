#include "game/presentation/SpeedParticleController.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "game/racers/Cart.h"

namespace game {

void SpeedParticleController::Start() { particles_ = gameObject().GetComponent<rk::ParticleSystem>(); }

void SpeedParticleController::FixedUpdate() {
  const Cart* kart = cart.Get();
  if (!kart) return;
  const float speed = kart->rigidbody ? rk::Magnitude(kart->rigidbody->velocity()) : 0.0f;
  float ratio = speed / kart->initialAcceleration;
  // A kart with no reference speed yet reads as standing still rather than infinitely fast.
  if (!std::isfinite(ratio)) ratio = 0.0f;
  RateOverTime = RateOverVelocity.Evaluate(ratio) * RateOverVelocityMultiplier;
}

void SpeedParticleController::Update() {
  if (rk::ParticleSystem* ps = particles_.Get()) ps->rateOverTime = RateOverTime;
}

}  // namespace game
