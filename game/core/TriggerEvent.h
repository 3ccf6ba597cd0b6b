#pragma once
// Forwards the trigger contacts of this object's colliders to lists wired up by the scene,
// so a handler on a parent can hear a child collider.
#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"

namespace game {

class TriggerEvent : public rk::Component {
  RK_COMPONENT(TriggerEvent)
 public:
  rk::CallbackList<rk::Collider&> onTriggerEnter;
  rk::CallbackList<rk::Collider&> onTriggerStay;
  rk::CallbackList<rk::Collider&> onTriggerExit;
  void Visit(rk::FieldVisitor& v) override {
    v("onTriggerEnter", onTriggerEnter, "onTriggerStay", onTriggerStay, "onTriggerExit", onTriggerExit);
  }

  void OnTriggerEnter(rk::Collider& other) override { onTriggerEnter.Raise(other); }
  void OnTriggerStay(rk::Collider& other) override { onTriggerStay.Raise(other); }
  void OnTriggerExit(rk::Collider& other) override { onTriggerExit.Raise(other); }
  [[nodiscard]] bool HearsStays(bool trigger) const override { return trigger && !onTriggerStay.Empty(); }
};

}  // namespace game
