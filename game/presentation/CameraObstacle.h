#pragma once
// A piece of scenery the chase camera keeps out of: a box in the object's own space (around its
// mesh), which the lens, with a clearance around it, never enters. The level builder puts one on
// every prop: the finish gate and its banner, trees, rocks, signs.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace game {

class CameraObstacle : public rk::Component {
  RK_COMPONENT(CameraObstacle)
 public:
  rk::Vec3 center{0.0f};   ///< the box's centre in the object's space
  rk::Vec3 extents{0.5f};  ///< its half size in the object's space

  /// The shortest world move that takes `point`, with a ball of `clearance` around it, out of
  /// the box; zero when it is already clear.
  [[nodiscard]] rk::Vec3 PushOut(const rk::Vec3& point, float clearance) const;

 private:
  // A ball around the box in world space, kept while the object's pose stands: the camera asks
  // every prop each step, and almost all are far away.
  mutable std::uint64_t boundsVersion_ = 0;
  mutable bool boundsKnown_ = false;
  mutable rk::Vec3 boundsCenter_{0.0f};
  mutable float boundsRadius_ = 0.0f;
};

}  // namespace game
