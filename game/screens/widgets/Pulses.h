#pragma once
// Small motions of the interface: an image whose alpha follows a curve, a scale that breathes on
// a sine, and a hint that sweeps sideways. Each works on its own object.
#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"

namespace game {

/// An image whose alpha follows `alpha` at the curve time; the curve's wrap mode makes it repeat.
class UIPulse : public rk::Component {
  RK_COMPONENT(UIPulse)
 public:
  float speed = 1.0f;  ///< curve time per second
  rk::Curve alpha = rk::Curve::Constant(1.0f);
  bool unscaledTime = false;  ///< advance in real time, through a paused or slowed game
  float time = 0.0f;          ///< current curve time

  void Start() override;
  void Update() override;
  void Visit(rk::FieldVisitor& v) override { v("image_", image_); }

 private:
  rk::Ref<rk::UiImage> image_;
};

/// Breathes the target's scale: startScale x (1 + sin(time) x amplitude). Switched on and off as
/// a component; while off the scale stays where it was.
class UITransformPulse : public rk::Component {
  RK_COMPONENT(UITransformPulse)
 public:
  rk::Ref<rk::GameObject> target;  ///< the object that pulses; its own when not set
  float speed = 1.0f;              ///< radians of phase per second
  float amplitude = 0.1f;          ///< 0.1: plus or minus 10 %
  float time = 0.0f;               ///< current phase in radians

  void Start() override;
  void Update() override;
  void Visit(rk::FieldVisitor& v) override { v("target", target); }
  [[nodiscard]] const rk::Vec3& startScale() const { return startScale_; }

 private:
  rk::Vec3 startScale_{1.0f};
};

/// A hint that sweeps sideways: anchored x = start x + position(time) x amplitude.
class Tutorial : public rk::Component {
  RK_COMPONENT(Tutorial)
 public:
  rk::Curve position = rk::Curve::Constant(0.0f);  ///< offset factor; its wrap mode makes it repeat
  float amplitude = 0.0f;                          ///< UI units at factor 1
  float speed = 1.0f;                              ///< curve time per second

  void Start() override;
  void Update() override;
  void Visit(rk::FieldVisitor& v) override { v("rectTransform_", rectTransform_); }

 private:
  float time_ = 0.0f;
  rk::Ref<rk::RectTransform> rectTransform_;
  float startPositionX_ = 0.0f;
};

}  // namespace game
