#pragma once
// Forwards the collisions of this object's colliders to lists wired up by the scene. Bind a
// component of the same template (onCollisionEnter.Bind(controller, &Type::Method)) and every
// clone forwards to its own copy of that component.
#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"

namespace game {

class CollisionEvent : public rk::Component {
  RK_COMPONENT(CollisionEvent)
 public:
  rk::CallbackList<const rk::Collision&> onCollisionEnter;
  rk::CallbackList<const rk::Collision&> onCollisionStay;
  rk::CallbackList<const rk::Collision&> onCollisionExit;

  void OnCollisionEnter(const rk::Collision& c) override { onCollisionEnter.Raise(c); }
  void OnCollisionStay(const rk::Collision& c) override { onCollisionStay.Raise(c); }
  void OnCollisionExit(const rk::Collision& c) override { onCollisionExit.Raise(c); }
  [[nodiscard]] bool HearsStays(bool trigger) const override { return !trigger && !onCollisionStay.Empty(); }
  void Visit(rk::FieldVisitor& v) override {
    v("onCollisionEnter", onCollisionEnter, "onCollisionStay", onCollisionStay, "onCollisionExit", onCollisionExit);
  }
};

}  // namespace game
