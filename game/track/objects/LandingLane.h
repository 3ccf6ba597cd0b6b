#pragma once
// Sits on the root of a finish lane: where the landing pads go and where the landing area's
// centre is.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace game {

class LandingLane : public rk::Component {
  RK_COMPONENT(LandingLane)
 public:
  rk::Ref<rk::GameObject> landingPadParent;  ///< a set of landing pads is attached under it
  /// Mark of the landing area's centre on this lane; none: the scene's target stays as authored.
  rk::Ref<rk::GameObject> landingTarget;
  float landingCircleRadius = 0.0f;  ///< 0: the level controller keeps its authored radius
  /// The ground beyond the landing area; with the track, the lowest ground of the level.
  rk::Ref<rk::GameObject> outOfBounds;
  float fallDepth = 30.0f;  ///< how far below the lowest ground a kart has fallen out of the world

  void Visit(rk::FieldVisitor& v) override {
    v("landingPadParent", landingPadParent, "landingTarget", landingTarget, "outOfBounds", outOfBounds);
  }
};

}  // namespace game
