#pragma once
/// A capsule (cylinder with hemispherical ends) along one local axis.
#include "engine/physics/Collider.h"

namespace rk {

class CapsuleCollider : public Collider {
  RK_COMPONENT(CapsuleCollider)

 public:
  enum class Direction { X = 0, Y = 1, Z = 2 };

  CapsuleCollider() = default;
  CapsuleCollider(float radius, float height, Direction direction = Direction::Y, const Vec3& center = Vec3{0.0f})
      : center(center), radius(radius), height(height), direction(direction) {}
  CapsuleCollider(const CapsuleCollider&) = default;

  Vec3 center{0.0f};
  float radius = 0.5f;
  float height = 2.0f;  ///< end to end, caps included; never shorter than 2 × radius
  Direction direction = Direction::Y;

  [[nodiscard]] Shape Describe() const override;
};

}  // namespace rk
