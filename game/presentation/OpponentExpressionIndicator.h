#pragma once
// A marker on the screen for one opponent out of view: held to the screen's edge where the line
// from the centre toward the opponent meets it, and turned to point toward it. While the
// opponent is in view (its name tag shows it) and while it is knocked out the marker's children
// (the artwork) hide. Lives on a screen-space canvas, in pixels.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace rk {
class RectTransform;
}

namespace game {

class Cart;
class OpponentCartController;

class OpponentExpressionIndicator : public rk::Component {
  RK_COMPONENT(OpponentExpressionIndicator)
 public:
  rk::Ref<OpponentCartController> target;

  /// Share of the half-screen, about the centre, of the box the markers cling to.
  static constexpr float kEdgeBox = 0.9f;
  /// Where the marker goes for a screen point `s` of the target (pixels, z the depth) on a
  /// screen of `screen` pixels, and its turn in degrees about the view axis; not visible while
  /// the target is on screen.
  struct Placement {
    bool visible = false;
    rk::Vec2 position{0.0f};
    float angleDegrees = 0.0f;
  };
  [[nodiscard]] static Placement Place(rk::Vec3 s, const rk::Vec2& screen);

  void Start() override;
  void Update() override;
  void Visit(rk::FieldVisitor& v) override { v("target", target, "rectTransform_", rectTransform_, "cart_", cart_); }

 private:
  rk::Ref<rk::RectTransform> rectTransform_;
  rk::Ref<Cart> cart_;  ///< the target's kart, looked up again when the target changes
};

}  // namespace game
