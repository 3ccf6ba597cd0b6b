#pragma once
/// A spline placed in the scene: control points in the object's own space, sampled in world space.
#include <cstdint>
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/spline/Spline.h"

namespace rk {

class Transform;

class SplinePath : public Component {
  RK_COMPONENT(SplinePath)
 public:
  SplinePath() = default;
  /// Copies the authored shape; the copy measures its own place in the world.
  SplinePath(const SplinePath& other);

  // Authored shape, in the object's local space. Call Rebuild() after changing any of them.
  std::vector<SplinePoint> points;
  bool closed = false;
  SplineType type = SplineType::Centripetal;

  /// Raised after every rebuild of the shape (not when the object merely moves).
  CallbackList<> OnRebuilt;
  void Visit(FieldVisitor& v) override { v("OnRebuilt", OnRebuilt); }

  /// Applies `points`, `closed` and `type` now and raises OnRebuilt.
  void Rebuild();
  /// Replaces the control points and rebuilds.
  void SetPoints(std::vector<SplinePoint> newPoints, bool isClosed = false);
  /// Changes with every rebuild of the shape.
  [[nodiscard]] std::uint64_t version() const { return localSpline().version(); }

  /// The curve in the object's local space.
  [[nodiscard]] const Spline& localSpline() const;
  /// The curve in world space: the local control points carried through the object's transform.
  /// Rebuilt lazily when the shape or any transform up the hierarchy has changed.
  [[nodiscard]] const Spline& spline() const;

  // Sampling, all in world space.
  [[nodiscard]] SplineSample Evaluate(double percent) const { return spline().Evaluate(percent); }
  [[nodiscard]] Vec3 EvaluatePosition(double percent) const { return spline().EvaluatePosition(percent); }
  [[nodiscard]] SplineSample Project(const Vec3& worldPoint, double from = 0.0, double to = 1.0) const {
    return spline().Project(worldPoint, from, to);
  }
  [[nodiscard]] double Travel(double fromPercent, float distance, Direction direction = Direction::Forward) const {
    return spline().Travel(fromPercent, distance, direction);
  }
  [[nodiscard]] float CalculateLength(double from = 0.0, double to = 1.0) const {
    return spline().CalculateLength(from, to);
  }
  [[nodiscard]] float length() const { return spline().length(); }

 private:
  /// One link of the transform chain as it was when the world curve was built.
  struct Link {
    const Transform* transform;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
  };
  [[nodiscard]] bool WorldIsCurrent() const;
  void BuildWorld() const;

  // Caches behind the const sampling API; everything runs on the main thread.
  mutable Spline local_;
  mutable bool localBuilt_ = false;
  mutable Spline world_;
  mutable bool worldIsLocal_ = false;  ///< the world curve is the local one (world_ left empty)
  mutable std::uint64_t worldFromVersion_ = 0;  ///< local version the world curve was built from
  mutable std::vector<Link> chain_;             ///< the object's transform, then each parent
};

}  // namespace rk
