/*
 * Forwards static calls to the physics world of the current engine, looked up afresh on each call
 * so that no pointer outlives its engine. Queries and SyncTransforms treat a missing world as
 * nothing to do, whereas gravity and layer settings go through World and abort.
 */
#include "engine/physics/Physics.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"

namespace rk {

PhysicsWorld* Physics::FindWorld() {
  // Exists is checked first so that Get is called only when there is an engine.
  return Engine::Exists() ? Engine::Get().GetSystem<PhysicsWorld>() : nullptr;
}

PhysicsWorld& Physics::World() {
  PhysicsWorld* w = FindWorld();
  if (!w) {
    std::fputs("ramkart: the engine has no physics world (add one with engine.AddSystem<rk::PhysicsWorld>())\n", stderr);
    std::abort();
  }
  return *w;
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit) {
  PhysicsWorld* w = FindWorld();
  // Without a world the call short-circuits to false and leaves hit untouched.
  return w && w->Raycast(origin, direction, maxDistance, hit, Engine::Get().layers().DefaultRaycastMask());
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit, LayerMask mask,
                      QueryTriggers triggers) {
  PhysicsWorld* w = FindWorld();
  return w && w->Raycast(origin, direction, maxDistance, hit, mask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance) {
  PhysicsWorld* w = FindWorld();
  if (!w) return {};
  return w->RaycastAll(origin, direction, maxDistance, Engine::Get().layers().DefaultRaycastMask());
}

std::vector<RaycastHit> Physics::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                            LayerMask mask, QueryTriggers triggers) {
  PhysicsWorld* w = FindWorld();
  if (!w) return {};
  return w->RaycastAll(origin, direction, maxDistance, mask, triggers);
}

Vec3 Physics::gravity() { return World().gravity(); }
void Physics::SetGravity(const Vec3& gravity) { World().SetGravity(gravity); }

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  // The world stores whether two layers collide, the opposite of ignore, so the flag is inverted
  // here and again when read back.
  World().SetLayerCollision(layerA, layerB, !ignore);
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) { return !World().LayersCollide(layerA, layerB); }

void Physics::SyncTransforms() {
  if (PhysicsWorld* w = FindWorld()) w->SyncTransforms();
}

}  // namespace rk
