/*
 * Registers a collider with the engine's physics world while it is enabled and passes its shape
 * changes on. Enabling adds it, disabling or destroying removes it. Setters only mark the shape as
 * changed, and with no world they just store the value.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/BodyState.h"
#include "engine/physics/detail/ColliderState.h"

namespace rk {

Collider::~Collider() {
  // Normally gone already (OnDisable); never call back into a half-destroyed collider.
  if (world_) world_->RemoveCollider(*this, false);
}

Rigidbody* Collider::attachedRigidbody() const {
  // Once built, the world's record decides, and a null body there means static. Before that, the
  // nearest active Rigidbody wins, searching from this object upward.
  if (state_ && state_->built) return state_->body ? state_->body->rigidbody : nullptr;
  // Not built yet: the body it will join.
  for (const Transform* t = &transform(); t; t = t->parent())
    for (const auto& c : t->gameObject().components())
      if (auto* rb = ComponentCast<Rigidbody>(c.get()); rb && rb->isActiveAndEnabled()) return rb;
  return nullptr;
}

void Collider::OnEnable() {
  if (PhysicsWorld* world = gameObject().engine().GetSystem<PhysicsWorld>()) world->AddCollider(*this);
}

void Collider::OnDisable() {
  if (world_) world_->RemoveCollider(*this, true);
}

void Collider::OnDestroy() {
  if (world_) world_->RemoveCollider(*this, true);
}

void Collider::SetTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  MarkShapeChanged();
}

void Collider::MarkShapeChanged() {
  if (world_) world_->ColliderShapeChanged(*this);
}

}  // namespace rk
