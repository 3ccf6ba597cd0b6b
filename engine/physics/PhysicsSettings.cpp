/*
 * Reads physics settings from a data file, checks them and applies them to an engine. Parse builds
 * a complete settings value without touching the engine, and Apply then writes it to the layers
 * and the physics world, adding that world if there is none. Layer names become indices during
 * parsing, so Apply works with numbers only.
 */
#include "engine/physics/PhysicsSettings.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"

namespace rk {

PhysicsSettings PhysicsSettings::Parse(const DataNode& root) {
  PhysicsSettings s;
  if (!root.IsObject()) root.Fail("an object with \"gravity\", \"layers\" and \"ignoreCollisions\"");
  s.gravity = root.Vec3Field("gravity", -1000.0f, 1000.0f);
  // NaN compares false with both bounds, so a range test alone could let it through.
  if (!std::isfinite(s.gravity.x) || !std::isfinite(s.gravity.y) || !std::isfinite(s.gravity.z))
    root.Child("gravity").Fail("finite numbers [x, y, z]");

  for (const DataNode& entry : root.Array("layers", 1)) {
    const int layer = entry.Int("layer", 0, 31);
    const std::string name = entry.String("name");
    if (name.empty()) entry.Child("name").Fail("a non-empty layer name");
    if (!s.layerNames[static_cast<std::size_t>(layer)].empty())
      entry.Child("layer").Fail("a layer number not listed before (" + std::to_string(layer) + " is named twice)");
    // Runs before the name is stored, or the entry would clash with itself. Listing "Track" for
    // layers 8 and 9 fails here, at the second entry.
    for (const std::string& other : s.layerNames)
      if (other == name) entry.Child("name").Fail("a name no other layer has (\"" + name + "\" is used twice)");
    s.layerNames[static_cast<std::size_t>(layer)] = name;
  }

  // Needs the finished layer table, so the layers are read first. Unlisted layers have empty
  // names, so an empty name must not match. Fail must not return here, as there is no index to
  // give back.
  auto layerNamed = [&](const DataNode& n) {
    const std::string name = n.AsString();
    for (int i = 0; i < 32; ++i)
      if (!name.empty() && s.layerNames[static_cast<std::size_t>(i)] == name) return i;
    n.Fail("the name of a layer listed in \"layers\" (\"" + name + "\" is not)");
  };
  if (root.Has("ignoreCollisions")) {
    for (const DataNode& pair : root.Array("ignoreCollisions")) {
      if (!pair.IsArray() || pair.json().size() != 2) pair.Fail("a pair of layer names [\"A\", \"B\"]");
      const std::vector<DataNode> names = pair.Array();
      s.ignoredPairs.emplace_back(layerNamed(names[0]), layerNamed(names[1]));
    }
  }
  if (root.Has("sphereContacts")) {
    const DataNode contacts = root.Child("sphereContacts");
    if (!contacts.IsObject()) contacts.Fail("an object with \"overlap\" and \"reach\"");
    // The block's presence is what turns the feature on; there is no separate flag to read.
    s.sphereContacts.enabled = true;
    s.sphereContacts.overlap = contacts.Float("overlap", 0.0f, 1.0f);
    s.sphereContacts.reach = contacts.Float("reach", 0.0f, 10.0f);
  }
  return s;
}

PhysicsSettings PhysicsSettings::Load(const std::filesystem::path& file) {
  const DataFile data = DataFile::Load(file);
  return Parse(data.root());
}

void PhysicsSettings::Apply(Engine& engine) const {
  // Covers all 32 layers, so those not listed are set to an empty name too.
  for (int i = 0; i < 32; ++i) engine.layers().SetName(i, layerNames[static_cast<std::size_t>(i)]);
  PhysicsWorld* world = engine.GetSystem<PhysicsWorld>();
  if (!world) world = &engine.AddSystem<PhysicsWorld>();
  // The reset comes first so that the ignored pairs are set on top of it.
  world->ResetLayerCollisions();
  for (const auto& [a, b] : ignoredPairs) world->SetLayerCollision(a, b, false);
  world->SetGravity(gravity);
  world->SetSphereContacts(sphereContacts);
}

void LoadPhysicsSettings(Engine& engine, const std::filesystem::path& file) {
  PhysicsSettings::Load(file).Apply(engine);
}

}  // namespace rk
