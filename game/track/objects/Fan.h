#pragma once
// A spinning fan, the working part of a jump pad: its trigger throws the player's kart into a
// short glide that comes down on the road again.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace rk {
class Collider;
class Transform;
}  // namespace rk

namespace game {

class Fan : public rk::Component {
  RK_COMPONENT(Fan)
 public:
  rk::Ref<rk::GameObject> spinTarget;  ///< turns about its own up axis
  float spinSpeed = 360.0f;            ///< degrees per second

  void Update() override;
  void OnTriggerEnter(rk::Collider& other) override;
  void Visit(rk::FieldVisitor& v) override { v("spinTarget", spinTarget); }
};

}  // namespace game
