#pragma once
// Trigger volume at the end of the track: every kart still racing that enters it starts its
// final jump.
#include "engine/core/Component.h"

namespace game {

class FinishJumpTrigger : public rk::Component {
  RK_COMPONENT(FinishJumpTrigger)
 public:
  void OnTriggerEnter(rk::Collider& other) override;
};

}  // namespace game
