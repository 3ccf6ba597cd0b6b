#pragma once
// Sits on a placed track object: when the road is built (and each time it is built again) it puts
// the object at its place on the track, with its random offsets, mirror image and heading, and
// drops the object, or each of its children, onto the road surface.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace rk {
class SplinePath;
}

namespace game {

class RacingUtility : public rk::Component {
  RK_COMPONENT(RacingUtility)
 public:
  rk::Vec3 defaultOffset{0.0f};     ///< fixed world-space offset added to the placed position
  rk::Vec2 horizontalOffset{0.0f};  ///< range (low, high) of a random offset along world x
  rk::Vec2 verticalOffset{0.0f};    ///< range of a random offset along world up
  float trackPercent = 0.0f;        ///< place on the track, 0..1; the population writes it
  bool randomizeRotation = false;   ///< add a random heading
  bool raycastGrounding = false;    ///< drop onto the road surface
  bool positioning = true;          ///< place at trackPercent
  bool childGrounding = false;      ///< drop each direct child instead of the object itself
  bool flipX = false;               ///< mirror at random

  /// Places the object as described above; runs on every finished build of the road.
  void RaycastPlacement();

  void Awake() override;
  void Visit(rk::FieldVisitor& v) override { v("trackSpline_", trackSpline_); }

 private:
  rk::Ref<rk::SplinePath> trackSpline_;
};

}  // namespace game
