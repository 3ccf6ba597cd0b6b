#pragma once
// A marker on the screen for one opponent: over it while it is on screen, otherwise held to the
// screen's edge and turned to point toward it. Lives on a screen-space canvas, in pixels. Its
// children (the artwork) hide while the opponent is knocked out.
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace rk {
class RectTransform;
}

namespace game {

class OpponentCartController;

class OpponentExpressionIndicator : public rk::Component {
  RK_COMPONENT(OpponentExpressionIndicator)
 public:
  rk::Ref<OpponentCartController> target;

  /// Where the marker goes for a screen point `s` of the target (pixels, z the depth) on a
  /// screen of `screen` pixels, and its turn in degrees about the view axis when it clings to
  /// the edge (none while the target is on screen).
  struct Placement {
    rk::Vec2 position{0.0f};
    std::optional<float> angleDegrees;
  };
  [[nodiscard]] static Placement Place(rk::Vec3 s, const rk::Vec2& screen);

  void Start() override;
  void Update() override;
  void Visit(rk::FieldVisitor& v) override { v(target, rectTransform_); }

 private:
  rk::Ref<rk::RectTransform> rectTransform_;
};

}  // namespace game
