/*
 * Keeps the capsule's dimensions and tells the physics world when one really changes, storing the
 * new value before the notification so that Describe already returns it.
 */
#include "engine/physics/CapsuleCollider.h"

namespace rk {

void CapsuleCollider::SetCenter(const Vec3& center) {
  if (center == center_) return;
  center_ = center;
  MarkShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
  if (radius == radius_) return;
  radius_ = radius;
  MarkShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  if (height == height_) return;
  height_ = height;
  MarkShapeChanged();
}

void CapsuleCollider::SetDirection(Direction direction) {
  if (direction == direction_) return;
  direction_ = direction;
  MarkShapeChanged();
}

Collider::Shape CapsuleCollider::Describe() const {
  Shape s;
  s.kind = Shape::Kind::Capsule;
  s.center = center_;
  // Shape has no capsule fields of its own, so radius travels in x and height in y; z is unused.
  s.size = Vec3(radius_, height_, 0.0f);
  s.axis = static_cast<int>(direction_);
  return s;
}

}  // namespace rk
