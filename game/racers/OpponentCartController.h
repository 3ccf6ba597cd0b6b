#pragma once
// An opponent's kart controller: a landed opponent is marked as finished.
#include "game/core/CartController.h"

namespace game {

class OpponentCartController : public CartController {
  RK_COMPONENT(OpponentCartController)
 public:
  bool finished = false;  ///< landed after the final glide

  void JoinRoster(CartManager& roster) override;

 protected:
  void OnLanded() override { finished = true; }
};

}  // namespace game
