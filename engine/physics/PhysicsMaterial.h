#pragma once
/// How a collider's surface responds to contact: friction, bounciness and how two surfaces combine.
namespace rk {

/// How the values of two touching surfaces are combined. When the two colliders ask for
/// different rules, the later one in this list wins (Maximum over Multiply over Minimum over Average).
enum class PhysicsCombine { Average, Minimum, Multiply, Maximum };

/// A kart that must glide on the road: friction 0 and bounciness 0, both combined with Minimum,
/// so whatever the road's material says the contact has neither.
struct PhysicsMaterial {
  float friction = 0.6f;   ///< Coulomb friction coefficient, 0 = ice
  float bounciness = 0.0f; ///< restitution, 0 = no bounce, 1 = no energy lost
  PhysicsCombine frictionCombine = PhysicsCombine::Average;
  PhysicsCombine bounceCombine = PhysicsCombine::Average;
  friend bool operator==(const PhysicsMaterial&, const PhysicsMaterial&) = default;
};

}  // namespace rk
