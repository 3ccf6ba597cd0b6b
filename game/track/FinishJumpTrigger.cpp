#include "game/track/FinishJumpTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/spline/SplinePath.h"
#include "game/core/Cart.h"
#include "game/core/CartController.h"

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
