#pragma once
// An opponent's kart controller. Its driving, catch-up and knock-out come with the racers; the
// track following already marks a landed opponent as finished.
#include "game/core/CartController.h"

namespace game {

class OpponentCartController : public CartController {
  RK_COMPONENT(OpponentCartController)
 public:
  bool finished = false;  ///< landed after the final glide
};

}  // namespace game
