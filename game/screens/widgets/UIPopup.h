#pragma once
// A text pop-up on the interface canvas ("+12", "x2") that pulses its scale for one second at
// the screen point it was given, then destroys itself.
#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"
#include "engine/ui/RectTransform.h"

namespace game {

class UIPopup : public rk::Component {
  RK_COMPONENT(UIPopup)
 public:
  rk::Curve scale = rk::Curve::Constant(1.0f);  ///< scale factor over the pop-up's second
  rk::Vec2 screenPosition{0.0f};                ///< pixels; set by the spawner

  /// Moves under the controller's pop-up parent at `screenPosition` and starts the pulse.
  void Start() override;
  /// One second of scale pulse, then the pop-up destroys itself.
  rk::Routine Popup();

  /// The rectangle that is placed: authored, or the pop-up's own when none is set.
  void SetRect(rk::RectTransform* rect) { rectTransform_ = rect; }
  [[nodiscard]] rk::RectTransform* rect() const { return rectTransform_.Get(); }

  void Visit(rk::FieldVisitor& v) override { v("rectTransform_", rectTransform_); }

 private:
  rk::Ref<rk::RectTransform> rectTransform_;
  rk::Vec3 initialScale_{1.0f};
};

}  // namespace game
