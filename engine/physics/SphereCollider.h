#pragma once
/// A sphere in the object's local space; scaled by the largest axis of the object's scale.
#include "engine/physics/Collider.h"

namespace rk {

class SphereCollider : public Collider {
  RK_COMPONENT(SphereCollider)

 public:
  SphereCollider() = default;
  explicit SphereCollider(float radius, const Vec3& center = Vec3{0.0f}) : center_(center), radius_(radius) {}
  SphereCollider(const SphereCollider&) = default;

  [[nodiscard]] const Vec3& center() const { return center_; }
  void SetCenter(const Vec3& center);
  [[nodiscard]] float radius() const { return radius_; }
  void SetRadius(float radius);

  [[nodiscard]] Shape Describe() const override;

 private:
  Vec3 center_{0.0f};
  float radius_ = 0.5f;
};

}  // namespace rk
