/*
 * Eases the driver's lean towards the current steering each frame and passes it to the animator.
 */
#include "game/presentation/ActorAnimationController.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Animator.h"
#include "game/racers/control/PlayerCartController.h"

namespace game {

void ActorAnimationController::Start() {
  if (!playerCartController) playerCartController = gameObject().GetComponentInParent<PlayerCartController>();
}

void ActorAnimationController::Update() {
  const PlayerCartController* player = playerCartController.Get();
  if (!player) return;
  const float dt = gameObject().engine().time().deltaTime;
  // With the default strength, a gliding steering of 10 gives -2 and a target lean of -0.5.
  const float input = player->isGliding ? player->currentGlidingSteering * -0.2f : player->currentSteeringVelocity;
  // At 60 frames a second and smoothing 8, each frame closes about 13% of the gap.
  actorTilt_ = rk::Lerp(actorTilt_, input / tiltStrength, actorTiltSmoothing * dt);
  if (rk::Animator* a = animator.Get()) a->SetFloat("steering", actorTilt_);
}

}  // namespace game
