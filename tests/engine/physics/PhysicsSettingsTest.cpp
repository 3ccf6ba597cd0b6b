// The physics data file: the shipped file loads and applies; a bad file names file and field.
#include "engine/physics/PhysicsSettings.h"

#include "PhysicsFixture.h"

namespace rk::test {
namespace {

// Runs against the real asset file, so renumbering a layer or changing its collision table there
// fails here.
TEST(PhysicsSettingsTest, TheShippedFileNamesTheGamesLayersAndItsTable) {
  Engine engine;
  // The engine starts with no physics world; loading has to add one, which the lookup below then
  // finds.
  LoadPhysicsSettings(engine, std::filesystem::path(RAMKART_ASSET_DIR) / "physics.json");
  auto* world = engine.GetSystem<PhysicsWorld>();
  // Fatal on purpose: the checks further down dereference the pointer.
  ASSERT_NE(world, nullptr);
  const LayerTable& layers = engine.layers();
  EXPECT_EQ(layers.NameToLayer("Default"), 0);
  EXPECT_EQ(layers.NameToLayer("Ignore Raycast"), 2);
  EXPECT_EQ(layers.NameToLayer("KnockedOut"), 9);
  EXPECT_EQ(layers.NameToLayer("Track"), 10);
  EXPECT_EQ(layers.NameToLayer("Cart"), 11);
  EXPECT_EQ(layers.NameToLayer("Ground"), 12);
  EXPECT_EQ(layers.NameToLayer("LandingPad"), 13);
  // LayersCollide takes layer numbers, tied to names by the checks above: KnockedOut (9) passes
  // through Cart (11) but still meets Track (10), while carts hit each other.
  EXPECT_FALSE(world->LayersCollide(9, 11));
  EXPECT_TRUE(world->LayersCollide(11, 11));
  EXPECT_TRUE(world->LayersCollide(9, 10));
  // Authored arcade gravity: straight down, stronger than the real thing so karts hug the road.
  EXPECT_EQ(world->gravity().x, 0.0f);
  EXPECT_EQ(world->gravity().z, 0.0f);
  // An upper bound rather than an exact value, so the file can be tuned to a stronger pull without
  // touching this test.
  EXPECT_LE(world->gravity().y, -9.81f);
  // Every bit is set except bit 2 (value 4), the "Ignore Raycast" layer.
  EXPECT_EQ(layers.DefaultRaycastMask(), kAllLayers & ~(1u << 2));
  // Karts stop where they meet within a step, going at most a little into each other.
  EXPECT_TRUE(world->sphereContacts().enabled);
  EXPECT_GT(world->sphereContacts().overlap, 0.0f);
  EXPECT_LE(world->sphereContacts().overlap, 0.1f);
}

TEST(PhysicsSettingsTest, ABadFileNamesTheFileAndTheFieldAndChangesNothing) {
  struct Row {
    const char* json;
    const char* expected;  ///< part of the message after the file name
  };
  // Each row keeps the fields before its fault valid, so the fault named is the first one met. For
  // duplicates the index is that of the later entry: two layers numbered 3 blame layers[1], not
  // layers[0].
  const Row rows[] = {
      {R"({"layers": [{"layer": 0, "name": "Default"}]})", "gravity: expected"},
      {R"({"gravity": [0, -9.81], "layers": [{"layer": 0, "name": "Default"}]})", "gravity: expected [x, y, z]"},
      {R"({"gravity": [0, -9.81, 0], "layers": []})", "layers: expected an array of at least 1"},
      {R"({"gravity": [0, -9.81, 0], "layers": [{"layer": 32, "name": "Far"}]})", "layers[0].layer: expected an integer in 0..31"},
      {R"({"gravity": [0, -9.81, 0], "layers": [{"layer": 3}]})", "layers[0].name: expected"},
      {R"({"gravity": [0, -9.81, 0], "layers": [{"layer": 3, "name": "A"}, {"layer": 3, "name": "B"}]})",
       "layers[1].layer: expected a layer number not listed before"},
      {R"({"gravity": [0, -9.81, 0], "layers": [{"layer": 3, "name": "A"}, {"layer": 4, "name": "A"}]})",
       "layers[1].name: expected a name no other layer has"},
      {R"({"gravity": [0, -9.81, 0], "layers": [{"layer": 3, "name": "A"}], "ignoreCollisions": [["A", "Nope"]]})",
       "ignoreCollisions[0][1]: expected the name of a layer listed in \"layers\""},
      {R"({"gravity": [0, -9.81, 0], "layers": [{"layer": 3, "name": "A"}], "ignoreCollisions": [["A"]]})",
       "ignoreCollisions[0]: expected a pair of layer names"},
      {R"({"gravity": [0, -9.81, 0], "layers": [{"layer": 3, "name": "A"}], "sphereContacts": 0.03})",
       "sphereContacts: expected an object"},
      {R"({"gravity": [0, -9.81, 0], "layers": [{"layer": 3, "name": "A"}], "sphereContacts": {"reach": 0.3}})",
       "sphereContacts.overlap: expected"},
      {R"({"gravity": [0, -9.81, 0], "layers": [{"layer": 3, "name": "A"}], "sphereContacts": {"overlap": 0.03, "reach": -1}})",
       "sphereContacts.reach: expected"},
  };
  // A new engine for each row keeps one row's outcome from hiding or causing another's.
  for (const Row& row : rows) {
    Engine engine;
    try {
      const DataFile file = DataFile::Parse(row.json, "physics.json");
      // Parse finishes before Apply is handed the engine, so an error thrown while parsing cannot
      // leave settings half applied.
      PhysicsSettings::Parse(file.root()).Apply(engine);
      // Reached only when nothing threw; it is non-fatal, so the remaining rows still run.
      ADD_FAILURE() << "accepted: " << row.json;
    } catch (const DataError& e) {
      const std::string message = e.what();
      // rfind with position 0 can match only at the start, making this a prefix test.
      EXPECT_EQ(message.rfind("physics.json: ", 0), 0u) << message;
      EXPECT_NE(message.find(row.expected), std::string::npos) << message;
    }
    EXPECT_EQ(engine.GetSystem<PhysicsWorld>(), nullptr) << row.json;
    // Layer 0 keeps the name a fresh engine gives it, even for rows whose own layers list only
    // "A".
    EXPECT_EQ(engine.layers().NameToLayer("Default"), 0) << row.json;
  }
}

TEST(PhysicsSettingsTest, AMissingFileIsAnErrorNamingIt) {
  Engine engine;
  try {
    LoadPhysicsSettings(engine, "/nonexistent/physics.json");
    ADD_FAILURE() << "loaded a missing file";
  } catch (const DataError& e) {
    // The path may stand anywhere in the message here. An exception of another type would escape
    // the catch and fail the test.
    EXPECT_NE(std::string(e.what()).find("/nonexistent/physics.json"), std::string::npos);
  }
}

}  // namespace
}  // namespace rk::test
