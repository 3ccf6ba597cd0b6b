#pragma once
/// The 3D physics world on Bullet: bodies, colliders, the layer collision table, gravity, the
/// fixed step, contact and trigger dispatch, and ray queries.
///
///   engine.AddSystem<rk::PhysicsWorld>();   // colliders and bodies then join it as they enable
///
/// Each fixed step: transforms moved by code are read into the world, the world steps once by the
/// step length, transforms are written from the bodies, then contacts are dispatched. Collision
/// enter/stay/exit and trigger enter/stay/exit go to every enabled component of the collider's
/// object and, for a collider on a descendant of its body, of the body's object too; for each
/// pair, first to the side whose collider joined the world first. Order is by pair, pairs sorted
/// by the order their colliders joined the world.
///
/// A collider that leaves the world (disabled, deactivated, destroyed, or its body's object
/// deactivated) ends its contacts at once: exits are delivered right then, while both colliders
/// still exist, to the components still active and enabled. Queries made afterwards miss it.
///
/// Pairs that touch: layers allowed by the table, and at least one side a non-kinematic body
/// (a trigger needs only a body, kinematic or not, on either side). Two colliders of one body
/// never touch.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/math/Math.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/physics/RaycastHit.h"

namespace rk {

class Collider;
class Rigidbody;

class PhysicsWorld : public EngineSystem {
 public:
  /// Adopts the colliders and bodies already enabled in the current engine.
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void PhysicsStep(float stepSeconds) override;

  [[nodiscard]] Vec3 gravity() const { return gravity_; }
  void SetGravity(const Vec3& gravity);

  /// The layer collision table: every pair collides until told otherwise.
  void SetLayerCollision(int layerA, int layerB, bool collide);
  [[nodiscard]] bool LayersCollide(int layerA, int layerB) const;
  /// The layers that the given layer collides with.
  [[nodiscard]] LayerMask CollisionMask(int layer) const;
  void ResetLayerCollisions();

  /// Used by colliders without a material of their own.
  void SetDefaultMaterial(const PhysicsMaterial& material) { defaultMaterial_ = material; }
  [[nodiscard]] const PhysicsMaterial& defaultMaterial() const { return defaultMaterial_; }

  /// Closest hit along the ray within maxDistance (infinity for unlimited), against colliders on
  /// layers in mask. The direction need not be unit length; a zero direction hits nothing.
  [[nodiscard]] bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                             LayerMask mask, QueryTriggers triggers = QueryTriggers::Ignore);
  /// Every hit along the ray, nearest first.
  [[nodiscard]] std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                   LayerMask mask, QueryTriggers triggers = QueryTriggers::Ignore);

  /// Reads transforms moved by code into the world now. Queries do this themselves once per frame
  /// and physics step; call it between queries after moving colliders in the same phase.
  void SyncTransforms();

  [[nodiscard]] std::size_t colliderCount() const;
  [[nodiscard]] std::size_t bodyCount() const;
  /// Colliders currently touching (contact or trigger overlap) the given one.
  [[nodiscard]] std::vector<Collider*> Touching(const Collider& collider) const;

  /// Keeps the deepest overlap (in world units) of the solid contacts between a collider on
  /// layerA and one on layerB, over the steps since this call; nothing is kept until it is made.
  void MeasurePenetration(int layerA, int layerB);
  /// 0 when the measured layers have not overlapped (or nothing is measured).
  [[nodiscard]] float deepestPenetration() const;

  /// Contacts between the spheres of two moving bodies that stop them where they meet within a
  /// step, instead of one step's travel inside each other (fast karts ramming or squeezed in a pack).
  /// Off until enabled. A pair may go at most `overlap` into each other in a step (a little, so the
  /// ordinary contact reports the touch and pushes them apart); pairs are watched while their gap
  /// is within the distance their speeds cover in the step plus `reach` (a body pushed by a third).
  struct SphereContacts {
    bool enabled = false;
    float overlap = 0.0f;
    float reach = 0.0f;
  };
  void SetSphereContacts(const SphereContacts& contacts);
  [[nodiscard]] const SphereContacts& sphereContacts() const { return sphereContacts_; }

  struct Impl;  ///< the Bullet side; defined in PhysicsWorld.cpp

 private:
  friend class Collider;
  friend class Rigidbody;
  void AddCollider(Collider& collider);
  void RemoveCollider(Collider& collider, bool reportExits);
  void ColliderShapeChanged(Collider& collider);
  void AddBody(Rigidbody& body);
  void RemoveBody(Rigidbody& body);
  void BodySettingsChanged(Rigidbody& body);
  void TeleportBody(Rigidbody& body, const Vec3& position, const Quat& rotation);
  void MoveKinematic(Rigidbody& body, const Vec3& position, const Quat& rotation);

  std::unique_ptr<Impl> impl_;
  Vec3 gravity_{0.0f, -9.81f, 0.0f};
  std::array<LayerMask, 32> collisionMasks_;
  PhysicsMaterial defaultMaterial_;
  SphereContacts sphereContacts_;
};

}  // namespace rk
