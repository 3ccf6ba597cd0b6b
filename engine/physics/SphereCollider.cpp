/*
 * Hands centre and radius changes to SetShapeField, and describes the sphere with its radius in
 * the size's x alone.
 */
#include "engine/physics/SphereCollider.h"

namespace rk {

void SphereCollider::SetCenter(const Vec3& center) { SetShapeField(center_, center); }

void SphereCollider::SetRadius(float radius) { SetShapeField(radius_, radius); }

Collider::Shape SphereCollider::Describe() const {
  Shape s;
  s.kind = Shape::Kind::Sphere;
  s.center = center_;
  s.size = Vec3(radius_, 0.0f, 0.0f);
  return s;
}

}  // namespace rk
