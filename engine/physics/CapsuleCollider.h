/*
 * Holds the authored dimensions of a capsule, which the physics world receives as a Shape from
 * Describe. Changes go through the setters, because writing a field directly would leave the
 * world's built shape out of date.
 */
#pragma once
/// A capsule (cylinder with hemispherical ends) along one local axis.
#include "engine/physics/Collider.h"

namespace rk {

class CapsuleCollider : public Collider {
  RK_COMPONENT(CapsuleCollider)

 public:
  // The values double as Shape::axis, since Describe casts them straight to int, so they must stay
  // 0, 1 and 2.
  enum class Direction { X = 0, Y = 1, Z = 2 };

  CapsuleCollider() = default;
  CapsuleCollider(float radius, float height, Direction direction = Direction::Y, const Vec3& center = Vec3{0.0f})
      : center_(center), radius_(radius), height_(height), direction_(direction) {}
  // Copies the dimensions, but the base copy leaves the world pointer null, so the copy starts
  // unregistered.
  CapsuleCollider(const CapsuleCollider&) = default;

  [[nodiscard]] const Vec3& center() const { return center_; }
  void SetCenter(const Vec3& center);
  [[nodiscard]] float radius() const { return radius_; }
  void SetRadius(float radius);
  /// End to end, caps included; never shorter than 2 × radius.
  [[nodiscard]] float height() const { return height_; }
  void SetHeight(float height);
  [[nodiscard]] Direction direction() const { return direction_; }
  void SetDirection(Direction direction);

  [[nodiscard]] Shape Describe() const override;

 private:
  Vec3 center_{0.0f};
  float radius_ = 0.5f;
  // With the default radius of 0.5, this leaves a straight section of length 1 between the caps.
  float height_ = 2.0f;
  Direction direction_ = Direction::Y;
};

}  // namespace rk
