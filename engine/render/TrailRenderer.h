#pragma once
/// A ribbon through the recent positions of its object (skid marks, wing-tip trails).
///
/// Points are recorded in LateUpdate (not in a run that is never seen, see
/// Engine::presenting); the ribbon is built when drawn.
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace rk {

class TrailRenderer : public Component {
  RK_COMPONENT(TrailRenderer)
 public:
  enum class Alignment {
    View,  ///< turned to face the camera (streaks in the air)
    Flat,  ///< lying across the object's up axis (marks on the ground)
  };
  struct Point {
    Vec3 position{0.0f};
    Vec3 up{0.0f, 1.0f, 0.0f};
    double time = 0.0;  ///< game time it was recorded
  };

  float time = 0.5f;               ///< seconds a point lives
  float startWidth = 0.5f;         ///< at the head (newest point)
  float endWidth = 0.0f;           ///< at the tail
  Color startColor{1.0f};
  Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
  float minVertexDistance = 0.1f;  ///< how far the object moves before a new point is kept
  bool emitting = true;            ///< false: no new points, the old ones fade away
  Alignment alignment = Alignment::View;
  MaterialPtr material;            ///< optional (texture along the ribbon); none: plain colour
  bool additive = false;

  TrailRenderer() = default;
  TrailRenderer(const TrailRenderer& other);

  /// Removes every point (after a teleport, so no streak crosses the gap).
  void Clear() {
    points_.clear();
    headLoose_ = false;
  }
  [[nodiscard]] int positionCount() const { return static_cast<int>(points_.size()); }
  [[nodiscard]] const std::vector<Point>& points() const { return points_; }
  /// Records the current position and drops points older than `time`; LateUpdate calls it.
  void Record(double now);

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  std::vector<Point> points_;  ///< oldest first
  bool headLoose_ = false;     ///< the last point still follows the object
};

}  // namespace rk
