#pragma once
/// Holds its object at a percent of a spline path, facing along it.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace rk {

class SplinePath;

class SplinePositioner : public Component {
  RK_COMPONENT(SplinePositioner)
 public:
  Ref<SplinePath> spline;
  double percent = 0.0;
  /// Offset from the spline point in the sample's frame: x along its right, y up, z forward.
  Vec3 offset{0.0f};
  bool applyRotation = true;     ///< turn the object to the sample's rotation, not just move it
  bool followEveryFrame = false; ///< place again after every frame's updates (the path may move)

  /// Moves the object to the spline point now. Does nothing without a spline.
  void Rebuild();
  void SetPercent(double newPercent) {
    percent = newPercent;
    Rebuild();
  }

  void Start() override { Rebuild(); }
  void LateUpdate() override {
    if (followEveryFrame) Rebuild();
  }
  void Visit(FieldVisitor& v) override { v("spline", spline); }
};

}  // namespace rk
