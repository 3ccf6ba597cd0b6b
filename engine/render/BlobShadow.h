#pragma once
/// A dark soft disc on the ground under its object: cheap contact shadows for karts and coins.
///
/// The ground is found by the ground probe when one is set (the game can hand in a physics
/// raycast), else it is a fixed height, else the object's height minus `offset`.
#include <functional>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace rk {

class BlobShadow : public Component {
  RK_COMPONENT(BlobShadow)
 public:
  /// Looks down from `from` at most `maxDistance`; fills the hit point and surface normal.
  using GroundProbe = std::function<bool(const Vec3& from, float maxDistance, Vec3& point, Vec3& normal)>;
  /// Shared by every blob shadow; empty: no probing.
  static inline GroundProbe groundProbe;

  float radius = 1.0f;
  float opacity = 0.45f;
  float softness = 0.6f;        ///< fraction of the radius over which the edge fades
  bool useGroundHeight = false; ///< lie at groundHeight instead of below the object
  float groundHeight = 0.0f;
  float offset = 0.0f;          ///< without ground height: this far below the object's origin
  float fadeHeight = 6.0f;      ///< the shadow shrinks and fades out this high above the ground
  float maxProbeDistance = 30.0f;

  struct Placement {
    Vec3 center{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    float radius = 0.0f;
    float opacity = 0.0f;
  };
  /// Where the disc lies now; opacity 0 when it should not be drawn.
  [[nodiscard]] Placement Place() const;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace rk
