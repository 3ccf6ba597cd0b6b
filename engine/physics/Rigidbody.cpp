#include "engine/physics/Rigidbody.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/BodyState.h"
#include "engine/physics/detail/BulletMath.h"

namespace rk {

using detail::ToBt;
using detail::ToQuat;
using detail::ToVec;

// world_ and state_ keep their null defaults, so the copy never acts on the original's Bullet body
// and must join a world itself.
Rigidbody::Rigidbody(const Rigidbody& other)
    : Component(other),
      mass_(other.mass_),
      drag_(other.drag_),
      angularDrag_(other.angularDrag_),
      useGravity_(other.useGravity_),
      isKinematic_(other.isKinematic_),
      freezeRotation_(other.freezeRotation_) {}

Rigidbody::~Rigidbody() {
  if (world_) world_->RemoveBody(*this);
}

void Rigidbody::OnEnable() {
  if (PhysicsWorld* world = gameObject().engine().GetSystem<PhysicsWorld>()) world->AddBody(*this);
}

void Rigidbody::OnDisable() {
  if (world_) world_->RemoveBody(*this);
}

void Rigidbody::OnDestroy() {
  if (world_) world_->RemoveBody(*this);
}

Vec3 Rigidbody::velocity() const { return state_ ? ToVec(state_->body->getLinearVelocity()) : velocity_; }

void Rigidbody::SetVelocity(const Vec3& velocity) {
  velocity_ = velocity;
  if (state_) {
    state_->body->setLinearVelocity(ToBt(velocity));
    state_->body->activate();  // a sleeping body given a velocity moves
  }
}

Vec3 Rigidbody::angularVelocity() const {
  // Bullet works in radians per second, so the value is converted on the way out and back again in
  // SetAngularVelocity.
  return state_ ? ToVec(state_->body->getAngularVelocity()) * kRad2Deg : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& degreesPerSecond) {
  angularVelocity_ = freezeRotation_ ? Vec3(0.0f) : degreesPerSecond;
  if (state_) {
    state_->body->setAngularVelocity(ToBt(angularVelocity_ * kDeg2Rad));
    state_->body->activate();
  }
}

Vec3 Rigidbody::position() const {
  return state_ ? ToVec(state_->body->getWorldTransform().getOrigin()) : transform().position();
}

Quat Rigidbody::rotation() const {
  return state_ ? ToQuat(state_->body->getWorldTransform().getRotation()) : transform().rotation();
}

void Rigidbody::SetPosition(const Vec3& position) {
  if (world_) {
    world_->TeleportBody(*this, position, rotation());
  } else {
    transform().SetPosition(position);
  }
}

void Rigidbody::SetRotation(const Quat& rotation) {
  if (world_) {
    world_->TeleportBody(*this, position(), glm::normalize(rotation));
  } else {
    transform().SetRotation(rotation);
  }
}

void Rigidbody::MovePosition(const Vec3& position) {
  if (world_ && isKinematic_) {
    // A pending target supplies the rotation, so MoveRotation followed by MovePosition before a
    // step keeps both; the current rotation would undo the earlier turn. This relies on state_
    // being set whenever world_ is.
    const Quat r = state_->hasTarget ? ToQuat(state_->target.getRotation()) : rotation();
    world_->MoveKinematic(*this, position, r);
  } else {
    SetPosition(position);
  }
}

void Rigidbody::MoveRotation(const Quat& rotation) {
  if (world_ && isKinematic_) {
    const Vec3 p = state_->hasTarget ? ToVec(state_->target.getOrigin()) : position();
    world_->MoveKinematic(*this, p, glm::normalize(rotation));
  } else {
    SetRotation(rotation);
  }
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  if (isKinematic_) return;
  if (!state_) {
    // Out of the world there is no step to apply a force over; changes of velocity still count.
    if (mode == ForceMode::VelocityChange) velocity_ += force;
    if (mode == ForceMode::Impulse) velocity_ += force / std::max(mass_, 1e-6f);
    return;
  }
  btRigidBody& b = *state_->body;
  b.activate();
  switch (mode) {
    case ForceMode::Force: b.applyCentralForce(ToBt(force)); break;
    case ForceMode::Acceleration: b.applyCentralForce(ToBt(force * mass_)); break;
    case ForceMode::Impulse: b.applyCentralImpulse(ToBt(force)); break;
    case ForceMode::VelocityChange: b.setLinearVelocity(b.getLinearVelocity() + ToBt(force)); break;
  }
  velocity_ = ToVec(b.getLinearVelocity());
}

void Rigidbody::SetKinematic(bool kinematic) {
  if (isKinematic_ == kinematic) return;
  isKinematic_ = kinematic;
  if (world_) world_->BodySettingsChanged(*this);
}

void Rigidbody::SetUseGravity(bool use) {
  if (useGravity_ == use) return;
  useGravity_ = use;
  if (world_) world_->BodySettingsChanged(*this);
}

void Rigidbody::SetMass(float mass) {
  // The floor keeps mass above zero, which Bullet would treat as a static body.
  mass_ = std::max(mass, 1e-4f);
  if (world_) world_->BodySettingsChanged(*this);
}

// Negative drag would make the damping divisor less than 1 and speed the body up.
void Rigidbody::SetDrag(float drag) { drag_ = std::max(drag, 0.0f); }

void Rigidbody::SetAngularDrag(float drag) { angularDrag_ = std::max(drag, 0.0f); }

void Rigidbody::SetFreezeRotation(bool freeze) {
  if (freezeRotation_ == freeze) return;
  freezeRotation_ = freeze;
  if (freeze) angularVelocity_ = Vec3(0.0f);
  if (world_) world_->BodySettingsChanged(*this);
}

}  // namespace rk
