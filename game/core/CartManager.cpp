/*
 * Adds each kart to the race roster once, ignoring null and repeats, then has its controller enrol
 * itself through JoinRoster; a repeated kart stops before that step.
 */
#include "game/core/CartManager.h"

#include <algorithm>

#include "game/core/Cart.h"
#include "game/core/CartController.h"

namespace game {

void CartManager::RegisterCart(Cart* cart) {
  if (!cart) return;
  if (std::find(activeCarts.begin(), activeCarts.end(), cart) != activeCarts.end()) return;
  activeCarts.emplace_back(cart);
  RegisterCartController(cart->cartController());
}

void CartManager::RegisterCartController(CartController* controller) {
  if (!controller) return;
  controller->JoinRoster(*this);
}

}  // namespace game
