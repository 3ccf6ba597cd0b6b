/*
 * Stores a box's centre and size and reports real changes to the physics world, which reads them
 * back through Describe; setting an equal value triggers no rebuild.
 */
#include "engine/physics/BoxCollider.h"

namespace rk {

void BoxCollider::SetCenter(const Vec3& center) {
  if (center == center_) return;
  center_ = center;
  MarkShapeChanged();
}

void BoxCollider::SetSize(const Vec3& size) {
  if (size == size_) return;
  size_ = size;
  MarkShapeChanged();
}

Collider::Shape BoxCollider::Describe() const {
  Shape s;
  s.kind = Shape::Kind::Box;
  s.center = center_;
  s.size = size_;
  return s;
}

}  // namespace rk
