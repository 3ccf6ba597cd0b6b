#pragma once
/// Shortcuts to the current engine's physics world, as game code uses them.
///
///   rk::RaycastHit hit;
///   if (rk::Physics::Raycast(p + rk::Vec3(0, 50, 0), rk::Vec::Down, rk::Physics::kInfinity, hit,
///                            engine.layers().GetMask({"Track"}))) ...
#include <limits>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/math/Math.h"
#include "engine/physics/RaycastHit.h"

namespace rk {

class PhysicsWorld;

class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  /// The current engine's world, or null when it has none.
  [[nodiscard]] static PhysicsWorld* FindWorld();
  /// The current engine's world; aborts with a message when it has none.
  [[nodiscard]] static PhysicsWorld& World();

  /// Against every layer but "Ignore Raycast"; no hit when there is no world.
  [[nodiscard]] static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit);
  [[nodiscard]] static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                                    LayerMask mask, QueryTriggers triggers = QueryTriggers::Ignore);
  [[nodiscard]] static std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance);
  [[nodiscard]] static std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                          LayerMask mask, QueryTriggers triggers = QueryTriggers::Ignore);

  [[nodiscard]] static Vec3 gravity();
  static void SetGravity(const Vec3& gravity);
  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  [[nodiscard]] static bool GetIgnoreLayerCollision(int layerA, int layerB);
  static void SyncTransforms();
};

}  // namespace rk
