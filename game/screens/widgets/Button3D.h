#pragma once
// A button face that sinks while pressed and comes back up on release (or stays down, when
// overrideDisplayActive is set, until SetDisplayActive(false)).
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace game {

class Button3D : public rk::Component, public rk::IPointerDownHandler, public rk::IPointerUpHandler {
  RK_COMPONENT(Button3D)
 public:
  rk::Ref<rk::RectTransform> target;  ///< the face that moves; its own rectangle when not set
  float onClickOffset = 0.0f;         ///< how far the face sinks, in UI units
  bool overrideDisplayActive = false; ///< releasing leaves the face down

  /// Puts the face down (true) or back where it started (false).
  void SetDisplayActive(bool active);

  void Start() override;
  void OnPointerDown(const rk::PointerEventData& e) override;
  void OnPointerUp(const rk::PointerEventData& e) override;
  void Visit(rk::FieldVisitor& v) override { v("target", target); }
  [[nodiscard]] const rk::Vec2& initialPosition() const { return initialPosition_; }

 private:
  rk::Vec2 initialPosition_{0.0f};
};

}  // namespace game
