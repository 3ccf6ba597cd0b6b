/*
 * Hands the physics world a capsule and requests a rebuild when one of its fields changes.
 */
#include "engine/physics/CapsuleCollider.h"

namespace rk {

void CapsuleCollider::SetCenter(const Vec3& center) { SetShapeField(center_, center); }

void CapsuleCollider::SetRadius(float radius) { SetShapeField(radius_, radius); }

void CapsuleCollider::SetHeight(float height) { SetShapeField(height_, height); }

void CapsuleCollider::SetDirection(Direction direction) { SetShapeField(direction_, direction); }

Collider::Shape CapsuleCollider::Describe() const {
  Shape s;
  s.kind = Shape::Kind::Capsule;
  s.center = center_;
  // Radius 0.5 and height 2 give (0.5, 2, 0); the constant z keeps equal capsules comparing equal.
  s.size = Vec3(radius_, height_, 0.0f);
  s.axis = static_cast<int>(direction_);
  return s;
}

}  // namespace rk
