#pragma once
/// A simulated body: moves its object under gravity, forces and contacts, with every collider on
/// the object and its descendants as its shape.
///
/// Each physics step the object's transform is written from the body. Moving the transform from
/// code teleports the body at the next step (or at the next query), velocity kept. A body never
/// sleeps. Angles and angular velocities are in degrees.
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/physics/ForceMode.h"

namespace rk {

class PhysicsWorld;
namespace detail {
struct BodyState;
}

class Rigidbody : public Component {
  RK_COMPONENT(Rigidbody)

 public:
  Rigidbody() = default;
  /// Copies the authored settings only (mass, drags, flags); the copy starts at rest.
  Rigidbody(const Rigidbody& other);
  ~Rigidbody() override;

  [[nodiscard]] Vec3 velocity() const;
  void SetVelocity(const Vec3& velocity);
  /// Degrees per second about each world axis.
  [[nodiscard]] Vec3 angularVelocity() const;
  void SetAngularVelocity(const Vec3& degreesPerSecond);

  /// The body's pose (its object's world pose).
  [[nodiscard]] Vec3 position() const;
  [[nodiscard]] Quat rotation() const;
  /// Teleports the body now (the transform follows at once); velocity kept.
  void SetPosition(const Vec3& position);
  void SetRotation(const Quat& rotation);
  /// A kinematic body travels to the pose during the next step, pushing what it meets; a
  /// dynamic body is teleported.
  void MovePosition(const Vec3& position);
  void MoveRotation(const Quat& rotation);

  /// Ignored by kinematic bodies.
  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);

  /// Kinematic bodies are moved only by code and push dynamic bodies without being pushed.
  [[nodiscard]] bool isKinematic() const { return isKinematic_; }
  void SetKinematic(bool kinematic);
  [[nodiscard]] bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool use);
  [[nodiscard]] float mass() const { return mass_; }
  void SetMass(float mass);
  /// Linear damping per second: each step the velocity is divided by (1 + drag × step).
  [[nodiscard]] float drag() const { return drag_; }
  void SetDrag(float drag);
  [[nodiscard]] float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);
  /// Contacts and forces never turn the body (karts keep upright).
  [[nodiscard]] bool freezeRotation() const { return freezeRotation_; }
  void SetFreezeRotation(bool freeze);

  /// Registered with a physics world (enabled, active, and a world exists).
  [[nodiscard]] bool inWorld() const { return world_ != nullptr; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  bool freezeRotation_ = false;
  Vec3 velocity_{0.0f};         ///< kept while out of the world, handed to the body on joining
  Vec3 angularVelocity_{0.0f};  ///< degrees per second, likewise
  PhysicsWorld* world_ = nullptr;       ///< not owning: the engine owns the world
  detail::BodyState* state_ = nullptr;  ///< not owning: the world owns the Bullet side
};

}  // namespace rk
