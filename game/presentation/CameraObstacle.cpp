/*
 * Computes how far a point must move to leave an oriented box, after a cheap test against a cached
 * bounding ball.
 */
#include "game/presentation/CameraObstacle.h"

#include <cmath>

#include "engine/core/GameObject.h"

namespace game {

rk::Vec3 CameraObstacle::PushOut(const rk::Vec3& point, float clearance) const {
  const rk::Transform& t = transform();
  if (!boundsKnown_ || boundsVersion_ != t.version()) {
    boundsCenter_ = t.TransformPoint(center);
    float reach = 0.0f;
    for (int i = 0; i < 3; ++i) {
      rk::Vec3 unit{0.0f};
      unit[i] = extents[i];
      // The three half edges' world lengths add up to at least the distance to any corner, so the
      // ball encloses the box.
      reach += rk::Magnitude(t.TransformVector(unit));
    }
    boundsRadius_ = reach;
    boundsVersion_ = t.version();
    boundsKnown_ = true;
  }
  const float near = boundsRadius_ + clearance;
  if (rk::SqrMagnitude(point - boundsCenter_) > near * near) return rk::Vec3(0.0f);
  const rk::Vec3 local = t.InverseTransformPoint(point) - center;
  int axis = -1;
  float shortest = 0.0f, side = 1.0f;
  rk::Vec3 direction{0.0f};
  for (int i = 0; i < 3; ++i) {
    rk::Vec3 unit{0.0f};
    unit[i] = 1.0f;
    const rk::Vec3 world = t.TransformVector(unit);
    const float length = rk::Magnitude(world);  // world units per unit of this axis
    if (length <= 0.0f) return rk::Vec3(0.0f);
    // In world units: half size 1 at scale 2, clearance 0.3 and local offset 0.75 give 2 + 0.3 -
    // 1.5 = 0.8 still to travel.
    const float depth = extents[i] * length + clearance - std::abs(local[i]) * length;
    if (depth <= 0.0f) return rk::Vec3(0.0f);  // clear along this axis: outside the box
    if (axis < 0 || depth < shortest) {
      axis = i;
      shortest = depth;
      side = local[i] < 0.0f ? -1.0f : 1.0f;
      direction = world / length;
    }
  }
  return direction * (shortest * side);
}

}  // namespace game
