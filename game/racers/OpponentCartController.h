#pragma once
// An opponent's kart controller: a landed opponent is marked as finished.
#include "engine/math/Math.h"
#include "game/core/CartController.h"

namespace game {

class OpponentCartController : public CartController {
  RK_COMPONENT(OpponentCartController)
 public:
  rk::Vec2 startAdvantage{0.0f};  ///< range of track percents the opponent starts in
  bool finished = false;  ///< landed after the final glide

  /// Offers a catch-up with the player (the roster's standings, a knock-out, the crown).
  void PlayerCatchup(bool forceCatchup) { (void)forceCatchup; }

  void JoinRoster(CartManager& roster) override;

 protected:
  void OnLanded() override { finished = true; }
};

}  // namespace game
