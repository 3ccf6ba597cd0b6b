/*
 * Hands the physics world a box, given by centre and full edge lengths, and requests a rebuild
 * when either changes.
 */
#include "engine/physics/BoxCollider.h"

namespace rk {

void BoxCollider::SetCenter(const Vec3& center) { SetShapeField(center_, center); }

void BoxCollider::SetSize(const Vec3& size) { SetShapeField(size_, size); }

Collider::Shape BoxCollider::Describe() const {
  Shape s;
  s.kind = Shape::Kind::Box;
  s.center = center_;
  s.size = size_;
  return s;
}

}  // namespace rk
