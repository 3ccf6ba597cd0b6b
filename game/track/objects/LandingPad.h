#pragma once
// A landing pad of the finish lane; landing the player's kart on it multiplies the coins
// collected in the air.
#include "engine/core/Component.h"
#include "engine/core/MeshData.h"

namespace game {

class LandingPad : public rk::Component {
  RK_COMPONENT(LandingPad)
 public:
  float multiplier = 1.0f;
  rk::Color color{1.0f};  ///< the pad's colour; only its looks use it
};

}  // namespace game
