#pragma once
// A pad that changes the speed of every kart that drives into it: a standard boost, or for an
// obstacle a slowing one. Listeners hear the kart after it has received the change.
#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"

namespace rk {
class Collider;
}

namespace game {

class Cart;

class BoostPad : public rk::Component {
  RK_COMPONENT(BoostPad)
 public:
  bool isSlow = false;         ///< an obstacle's pad: slows instead of boosting
  float boostStrength = 0.0f;  ///< slowing pad: the kart receives 1.5 x this as its multiplier
  float boostDuration = 1.0f;  ///< slowing pad: seconds of the change
  rk::CallbackList<Cart&> OnTrigger;

  /// The kart of the entering collider (on its parent or an ancestor) gets its speed change.
  void Boost(rk::Collider& col);

  void OnTriggerEnter(rk::Collider& other) override { Boost(other); }
  void Visit(rk::FieldVisitor& v) override { v("OnTrigger", OnTrigger); }
};

/// The kart a track object reaches from an entering collider: the nearest one on the collider's
/// parent or an ancestor of it (a kart's colliders sit on children of its body), or null.
[[nodiscard]] Cart* KartOfCollider(rk::Collider& col);

}  // namespace game
