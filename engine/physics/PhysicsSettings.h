#pragma once
/// The physics data file (assets/physics.json): layer names, the layer collision table, gravity.
///
///   { "gravity": [0, -9.81, 0],
///     "layers": [ { "layer": 0, "name": "Default" }, ... ],
///     "ignoreCollisions": [ ["KnockedOut", "Cart"], ... ],
///     "sphereContacts": { "overlap": 0.03, "reach": 0.3 } }
///
/// Layers not listed have no name. Every pair of layers collides except the listed pairs.
/// "sphereContacts" (optional; off without it) stops moving spheres where they meet within a step
/// (PhysicsWorld::SetSphereContacts).
#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Data.h"
#include "engine/math/Math.h"
#include "engine/physics/PhysicsWorld.h"

namespace rk {

class Engine;

struct PhysicsSettings {
  Vec3 gravity{0.0f, -9.81f, 0.0f};
  std::array<std::string, 32> layerNames;
  std::vector<std::pair<int, int>> ignoredPairs;  ///< layer numbers
  PhysicsWorld::SphereContacts sphereContacts;

  /// Validates the whole file first; throws rk::DataError naming the file and field.
  [[nodiscard]] static PhysicsSettings Parse(const DataNode& root);
  [[nodiscard]] static PhysicsSettings Load(const std::filesystem::path& file);
  /// Names the engine's layers and sets the table and gravity of its physics world, adding a
  /// world when it has none.
  void Apply(Engine& engine) const;
};

/// Loads and applies the physics data file; throws rk::DataError when it is bad (nothing applied).
void LoadPhysicsSettings(Engine& engine, const std::filesystem::path& file = AssetDir() / "physics.json");

}  // namespace rk
