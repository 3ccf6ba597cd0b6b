#pragma once
// What an item box hands out: a speed item that boosts its kart at once, or a homing rocket that
// flies along the track to the kart one place ahead and flips it over.
#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace rk {
class ParticleSystem;
class SplinePath;
}  // namespace rk

namespace game {

class Cart;
class CartController;

class Item : public rk::Component {
 public:
  rk::Ref<CartController> effector;  ///< the kart controller that took the item; set right after cloning

  void Visit(rk::FieldVisitor& v) override { v("effector", effector); }
};

class ItemSpeed : public Item {
  RK_COMPONENT(ItemSpeed)
 public:
  float speedBoostStrength = 1.5f;
  float speedBoostDuration = 2.0f;

  void Start() override;
};

class ItemRocket : public Item {
  RK_COMPONENT(ItemRocket)
 public:
  float travelStartPercent = 0.0f;
  float pathLength = 0.0f;
  float travelSpeed = 60.0f;         ///< units per second
  rk::Vec3 pathOffset{0.0f};         ///< only y: height of the flight above the track
  float targetLockOnDistance = 12.0f;
  /// With nobody to chase the rocket follows the track for this long and then goes.
  float lifetimeWithoutTarget = 4.0f;
  rk::CallbackList<> OnTargetHit;  ///< the authored impact (RocketImpact::Explode)

  [[nodiscard]] Cart* target() const { return target_.Get(); }
  [[nodiscard]] bool hasHit() const { return hit_; }

  void Start() override;
  void Visit(rk::FieldVisitor& v) override {
    Item::Visit(v);
    v("OnTargetHit", OnTargetHit, "trackSpline_", trackSpline_, "target_", target_);
  }

  /// The kart a rocket fired by `launcher` chases: the one a place ahead; for the leader the
  /// first opponent other than itself; null when there is none.
  [[nodiscard]] static Cart* ChooseTarget(const CartController& launcher);

 private:
  rk::Routine Flight();
  /// The impact's sound ("Rocket_Impact") and haptic, when the player fired the rocket or is hit.
  void ImpactFeedback(Cart* hit) const;

  rk::Ref<rk::SplinePath> trackSpline_;
  rk::Ref<Cart> target_;
  bool hit_ = false;
  bool launchedByPlayer_ = false;
};

/// The authored impact of a rocket: the burst plays, the body and its trail hide, and the rocket
/// is removed once the burst has faded.
class RocketImpact : public rk::Component {
  RK_COMPONENT(RocketImpact)
 public:
  rk::Ref<rk::ParticleSystem> impactVFX;
  rk::Ref<rk::GameObject> body;   ///< the visible rocket
  rk::Ref<rk::ParticleSystem> trail;  ///< stops emitting; what is out fades
  float removeDelay = 1.5f;

  void Explode();
  void Visit(rk::FieldVisitor& v) override { v("impactVFX", impactVFX, "body", body, "trail", trail); }
};

}  // namespace game
