/*
 * Hands the kart found above the entering collider its speed change through Cart::Boost, then
 * raises OnTrigger with it; a collider without a parent or without a Cart above it is ignored.
 */
#include "game/track/objects/BoostPad.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "game/racers/Cart.h"

namespace game {

Cart* KartOfCollider(rk::Collider& col) {
  rk::Transform* parent = col.transform().parent();
  return parent ? parent->gameObject().GetComponentInParent<Cart>() : nullptr;
}

void BoostPad::Boost(rk::Collider& col) {
  Cart* cart = KartOfCollider(col);
  if (!cart) return;
  if (isSlow) cart->Boost(boostStrength * 1.5f, boostDuration, true);
  else cart->Boost(1.0f, -1.0f, true);
  OnTrigger.Raise(*cart);
}

}  // namespace game
