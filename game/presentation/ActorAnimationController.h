#pragma once
// Leans the player's driver into the steering through the animator's "steering" parameter;
// while gliding it leans a little against the glider's roll.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace rk {
class Animator;
}

namespace game {

class PlayerCartController;

class ActorAnimationController : public rk::Component {
  RK_COMPONENT(ActorAnimationController)
 public:
  rk::Ref<PlayerCartController> playerCartController;
  rk::Ref<rk::Animator> animator;
  float actorTiltSmoothing = 8.0f;
  float tiltStrength = 4.0f;  ///< divides the steering error; larger leans less

  [[nodiscard]] float actorTilt() const { return actorTilt_; }

  /// Finds the player controller on the kart when none was given.
  void Start() override;
  void Update() override;
  void Visit(rk::FieldVisitor& v) override { v("playerCartController", playerCartController, "animator", animator); }

 private:
  float actorTilt_ = 0.0f;
};

}  // namespace game
