#pragma once
/// A point on a spline with its moving frame: where it is, which way the road runs and leans.
#include "engine/math/Math.h"

namespace rk {

/// Which way Travel walks along a spline.
enum class Direction { Forward, Backward };

struct SplineSample {
  Vec3 position{0.0f};
  Vec3 forward = Vec::Forward;  ///< unit tangent, in the direction of growing percent
  Vec3 up = Vec::Up;            ///< unit, perpendicular to forward; world up unless banked
  Vec3 right = Vec::Right;      ///< rotation * +x: the road's right-hand side
  Quat rotation = kIdentity;    ///< LookRotation(forward, up)
  double percent = 0.0;         ///< fraction of the arc length, 0..1
  float size = 1.0f;            ///< width scale authored on the control points
};

}  // namespace rk
