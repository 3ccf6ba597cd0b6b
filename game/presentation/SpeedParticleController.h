#pragma once
// Speed lines under the camera rig: they emit in proportion to how fast the player's kart goes
// compared with its reference speed, so boosts and fever mode rush past the screen.
#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/Object.h"

namespace rk {
class ParticleSystem;
}

namespace game {

class Cart;

class SpeedParticleController : public rk::Component {
  RK_COMPONENT(SpeedParticleController)
 public:
  float RateOverTime = 0.0f;
  rk::Curve RateOverVelocity;  ///< emission factor over speed / reference speed
  float RateOverVelocityMultiplier = 0.0f;
  rk::Ref<Cart> cart;  ///< set by the camera in pre-game

  void Start() override;
  void FixedUpdate() override;
  void Update() override;
  void Visit(rk::FieldVisitor& v) override { v("cart", cart, "particles_", particles_); }

 private:
  rk::Ref<rk::ParticleSystem> particles_;  ///< the system on this object: its emission and shape
};

}  // namespace game
