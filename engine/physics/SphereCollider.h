#pragma once
/// A sphere in the object's local space; scaled by the largest axis of the object's scale.
#include "engine/physics/Collider.h"

namespace rk {

class SphereCollider : public Collider {
  RK_COMPONENT(SphereCollider)

 public:
  SphereCollider() = default;
  explicit SphereCollider(float radius, const Vec3& center = Vec3{0.0f}) : center(center), radius(radius) {}
  SphereCollider(const SphereCollider&) = default;

  Vec3 center{0.0f};
  float radius = 0.5f;

  [[nodiscard]] Shape Describe() const override;
};

}  // namespace rk
