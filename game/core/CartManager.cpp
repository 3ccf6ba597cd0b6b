#include "game/core/CartManager.h"

#include <algorithm>

#include "game/core/Cart.h"
#include "game/racers/OpponentCartController.h"
#include "game/racers/PlayerCartController.h"

namespace game {

void CartManager::RegisterCart(Cart* cart) {
  if (!cart) return;
  if (std::find(activeCarts.begin(), activeCarts.end(), cart) != activeCarts.end()) return;
  activeCarts.emplace_back(cart);
  RegisterCartController(cart->cartController());
}

void CartManager::RegisterCartController(CartController* controller) {
  if (!controller) return;
  if (auto* opponent = dynamic_cast<OpponentCartController*>(controller)) {
    opponentCarts.emplace_back(opponent);
  } else if (auto* player = dynamic_cast<PlayerCartController*>(controller)) {
    playerCart = player;
  }
}

}  // namespace game
