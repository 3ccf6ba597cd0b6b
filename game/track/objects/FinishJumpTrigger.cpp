#include "game/track/objects/FinishJumpTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/spline/SplinePath.h"
#include "game/racers/Cart.h"
#include "game/racers/CartController.h"

namespace game {

void FinishJumpTrigger::OnTriggerEnter(rk::Collider& other) {
  // A kart's colliders sit on children of the object that carries its controller.
  rk::Transform* parent = other.transform().parent();
  if (!parent) return;
  // Only a kart still racing jumps: a knocked-out or dead kart that coasts in has stopped racing.
  CartController* kart = parent->gameObject().GetComponentInParent<CartController>();
  if (kart && kart->isActive) kart->FinishJump();
}

}  // namespace game
