/*
 * Turns the fan's spin target and launches the player's kart when one of its colliders enters.
 */
#include "game/track/objects/Fan.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "game/racers/control/PlayerCartController.h"

namespace game {

void Fan::Update() {
  // Scaling by deltaTime keeps the turn rate independent of the frame rate: 360 degrees per second
  // over 0.05 s turns 18 degrees.
  if (rk::GameObject* target = spinTarget.Get())
    target->transform().Rotate(rk::Vec3(0.0f, 1.0f, 0.0f), spinSpeed * gameObject().engine().time().deltaTime);
}

void Fan::OnTriggerEnter(rk::Collider& other) {
  // Only the player glides; opponents drive through.
  if (PlayerCartController* player = other.gameObject().GetComponentInParent<PlayerCartController>()) player->LaunchFromJumpPad();
}

}  // namespace game
