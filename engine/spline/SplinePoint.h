#pragma once
/// One authored control point of a spline: the curve passes through its position.
#include <optional>

#include "engine/math/Math.h"

namespace rk {

/// How the curve between control points is shaped. Centripetal never overshoots into loops or
/// cusps on unevenly spaced points, which is why it is the default for tracks.
enum class SplineType { Centripetal, Uniform, Chordal };

struct SplinePoint {
  Vec3 position{0.0f};
  /// Banking in degrees about the direction of travel, like an Euler z roll: positive lifts the
  /// road's right edge. Ignored when `normal` is set.
  float roll = 0.0f;
  /// Up direction of the road at this point, when authored as a normal instead of a roll.
  std::optional<Vec3> normal;
  float size = 1.0f;  ///< width scale (the road generator multiplies its width by it)

  SplinePoint() = default;
  SplinePoint(const Vec3& p, float rollDegrees = 0.0f, float widthScale = 1.0f)
      : position(p), roll(rollDegrees), size(widthScale) {}
};

}  // namespace rk
