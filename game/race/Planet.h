#pragma once
// A decorative planet of the scenery; its first child is its ring, shown by chance.
#include "engine/core/Component.h"

namespace game {

class Planet : public rk::Component {
  RK_COMPONENT(Planet)
 public:
  float ringProbability = 0.5f;  ///< chance (0..1) that the ring shows this race

  void Start() override;
};

}  // namespace game
