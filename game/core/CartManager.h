#pragma once
// The race roster: every kart registers here, and the kart bodies and the track following keep
// the lists and counts below.
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/core/SceneSingleton.h"

namespace game {

class Cart;
class CartController;
class OpponentCartController;
class PlayerCartController;

class CartManager : public rk::Component, public SceneSingleton<CartManager> {
  RK_COMPONENT(CartManager)
 public:
  static inline rk::CallbackList<> OnOpponentKill;

  std::vector<rk::Ref<Cart>> activeCarts;  ///< every kart still in the race, leader first
  std::vector<rk::Ref<OpponentCartController>> opponentCarts;
  rk::Ref<PlayerCartController> playerCart;
  int finishedActors = 0;       ///< karts that have landed
  int playerFinishPlacing = 1;  ///< the player's place when the race ended; 1 until then
  int playerKills = 0;

  /// Called by every kart at its creation.
  void RegisterCart(Cart* cart);
  void RegisterCartController(CartController* controller);

  void Awake() override {
    ClaimInstance();
    OnOpponentKill.Clear();
  }
  void Visit(rk::FieldVisitor& v) override { v(activeCarts, opponentCarts, playerCart); }

};

}  // namespace game
