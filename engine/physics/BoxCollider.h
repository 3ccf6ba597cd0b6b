#pragma once
/// An axis-aligned box in the object's local space.
#include "engine/physics/Collider.h"

namespace rk {

class BoxCollider : public Collider {
  RK_COMPONENT(BoxCollider)

 public:
  BoxCollider() = default;
  explicit BoxCollider(const Vec3& size, const Vec3& center = Vec3{0.0f}) : center_(center), size_(size) {}
  BoxCollider(const BoxCollider&) = default;

  /// Local space.
  [[nodiscard]] const Vec3& center() const { return center_; }
  void SetCenter(const Vec3& center);
  /// Full edge lengths, local space.
  [[nodiscard]] const Vec3& size() const { return size_; }
  void SetSize(const Vec3& size);

  [[nodiscard]] Shape Describe() const override;

 private:
  Vec3 center_{0.0f};
  Vec3 size_{1.0f};
};

}  // namespace rk
