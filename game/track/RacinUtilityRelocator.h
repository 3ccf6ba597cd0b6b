#pragma once
// A leftover layout key: R looks up the placed track objects and leaves them as they are.
#include "engine/core/Component.h"

namespace game {

class RacinUtilityRelocator : public rk::Component {
  RK_COMPONENT(RacinUtilityRelocator)
 public:
  void Update() override;
};

}  // namespace game
