#pragma once
// A text pop-up on the interface canvas ("+12", "x2") that pulses its scale for one second at
// the screen point it was given, then destroys itself.
#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/ui/RectTransform.h"

namespace game {

class UIPopup : public rk::Component {
  RK_COMPONENT(UIPopup)
 public:
  rk::Curve scale = rk::Curve::Constant(1.0f);  ///< scale factor over the pop-up's second
  rk::Vec2 screenPosition{0.0f};                ///< pixels; set by the spawner

  void Visit(rk::FieldVisitor& v) override { v(rectTransform_); }

 private:
  rk::Ref<rk::RectTransform> rectTransform_;
  rk::Vec3 initialScale_{1.0f};
};

}  // namespace game
