#pragma once
/// An axis-aligned box in the object's local space.
#include "engine/physics/Collider.h"

namespace rk {

class BoxCollider : public Collider {
  RK_COMPONENT(BoxCollider)

 public:
  BoxCollider() = default;
  explicit BoxCollider(const Vec3& size, const Vec3& center = Vec3{0.0f}) : center(center), size(size) {}
  BoxCollider(const BoxCollider&) = default;

  Vec3 center{0.0f};  ///< local space
  Vec3 size{1.0f};    ///< full edge lengths, local space

  [[nodiscard]] Shape Describe() const override;
};

}  // namespace rk
