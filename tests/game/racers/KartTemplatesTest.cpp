/*
 * Checks the racer data file and the kart templates built from the game's assets. The tuning test
 * spoils one value at a time and expects the load to fail with a message that helps whoever edits
 * the file. The template tests build karts in a fresh engine, after its physics settings and the
 * assets are loaded, and inspect the object tree the collision relays depend on. The last one
 * reloads a scene to show that the templates outlive it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Data.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "game/app/GameAssets.h"
#include "game/racers/KartTemplates.h"
#include "game/racers/Cart.h"
#include "game/core/CollisionEvent.h"
#include "game/core/TriggerEvent.h"
#include "game/presentation/KartUpgradeController.h"
#include "game/racers/control/OpponentCartController.h"
#include "game/racers/control/PlayerCartController.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;

TEST(RacerTuning, ABadRacersFileNamesTheFileAndTheField) {
  struct Case {
    const char* pointer;  ///< JSON pointer of the value to spoil
    nlohmann::json value;
    const char* field;
  };
  // The values break different kinds of rule: zero or negative numbers, a range whose first end is
  // above its second (0.3 to 0.1), a box with a flat side, an empty list, an extreme slope and
  // text in place of a number.
  const Case cases[] = {
      {"/player/steeringPositionClamp", 0, "steeringPositionClamp"},
      {"/player/glideJumpHeightMultiplier", -2, "glideJumpHeightMultiplier"},
      {"/opponent/startAdvantage", {0.3, 0.1}, "startAdvantage"},
      {"/opponent/catchupMaxTrackPercentRemaining", 1.5, "catchupMaxTrackPercentRemaining"},
      {"/opponent/proximitySize", {10, 0, 8}, "proximitySize"},
      {"/opponent/killBounceDuration", 0, "killBounceDuration"},
      {"/effects/confettiColors", nlohmann::json::array(), "confettiColors"},
      {"/opponent/killBounceVelocitySlopeEnd", {0, 1e6, 0}, "killBounceVelocitySlopeEnd"},
      {"/body/boost", "fast", "boost"},
      {"/virtualFinger/deadZone", 1, "deadZone"},
  };
  nlohmann::json good;
  std::ifstream(fs::path(RAMKART_ASSET_DIR) / "racers.json") >> good;
  const fs::path file = fs::temp_directory_path() / ("ramkart_racers_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".json");
  for (const Case& c : cases) {
    // Starting from the good data again leaves a single bad value in each file, so the field named
    // in the error must be the one spoiled here.
    nlohmann::json bad = good;
    bad[nlohmann::json::json_pointer(c.pointer)] = c.value;
    // The temporary stream closes at the end of this statement, which puts the whole text in the
    // file before Load opens it.
    std::ofstream(file) << bad.dump();
    try {
      (void)RacerTuning::Load(file, SoundTable::Load(fs::path(RAMKART_ASSET_DIR) / "sounds.json"));
      // Reached when Load accepts the bad value. An exception of another type is not caught here
      // and fails the test too.
      ADD_FAILURE() << c.pointer << " loaded";
    } catch (const rk::DataError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(file.filename().string()), std::string::npos) << what;
      EXPECT_NE(what.find(c.field), std::string::npos) << what;
    }
  }
  fs::remove(file);
}

TEST(KartTemplates, TheFinishTriggerAndTheRelaysFindTheControllerAboveEveryCollider) {
  rk::Engine engine;
  rk::LoadPhysicsSettings(engine, fs::path(RAMKART_ASSET_DIR) / "physics.json");
  if (!GameAssets::Loaded()) GameAssets::Load(RAMKART_ASSET_DIR);
  const GameAssets& assets = GameAssets::Get();
  // The order matters: index 0 is the player and index 1 the opponent in the relay checks after
  // the loop.
  const KartTemplate templates[] = {BuildPlayerKartTemplate(engine, assets), BuildOpponentKartTemplate(engine, assets)};
  for (const KartTemplate& k : templates) {
    ASSERT_TRUE(k.root && k.looks && k.nameTagAnchor && k.trackRelay);
    // The checks look at an instance, as a race would use it, so the cart's references have to
    // hold in the copy and not just in the template.
    rk::GameObject& kart = engine.Instantiate(*k.root);
    const Cart* cart = kart.GetComponent<Cart>();
    ASSERT_NE(cart, nullptr);
    EXPECT_TRUE(cart->rigidbody && cart->cartVisuals && cart->cartBase && cart->glider);
    EXPECT_EQ(cart->bodyTuning.groundProbeLength, assets.kartBody.groundProbeLength);
    EXPECT_FALSE(kart.GetComponent<rk::Collider>()) << "no collider on the controller's own object";
    int colliders = 0;
    // Walks the direct children, where the template keeps its colliders. The search for the
    // controller starts at the collider's parent, so it has to be found above the collider and not
    // beside it.
    for (rk::Transform* child : kart.transform().children())
      if (rk::Collider* c = child->gameObject().GetComponent<rk::Collider>()) {
        ++colliders;
        EXPECT_NE(c->transform().parent()->gameObject().GetComponentInParent<CartController>(), nullptr);
      }
    EXPECT_GE(colliders, 1);
  }
  // The relays differ by kart: the player's template must carry the one for opponents, and the
  // opponent's the one for its proximity trigger.
  EXPECT_TRUE(templates[0].opponentRelay);
  EXPECT_TRUE(templates[1].proximityRelay);
  EXPECT_EQ(templates[1].proximityRelay->gameObject().layer(), engine.layers().NameToLayer("Proximity"));
  EXPECT_GT(engine.input().virtualFinger().speed, 0.0f) << "the player's kart is steered by keys and stick too";
}

TEST(KartTemplates, TheRaceKartsAreBuiltOnceDressedAndKeptAcrossLoads) {
  rk::Engine engine;
  rk::LoadPhysicsSettings(engine, fs::path(RAMKART_ASSET_DIR) / "physics.json");
  if (!GameAssets::Loaded()) GameAssets::Load(RAMKART_ASSET_DIR);
  // Declared outside the scene callback, which captures them by reference, so the templates seen
  // in both loads can be compared afterwards.
  std::vector<rk::Ref<rk::GameObject>> players, opponents;
  engine.RegisterScene("Race", [&](rk::Engine& e) {
    const RaceKartTemplates& karts = RaceKarts(e, GameAssets::Get());
    players.push_back(karts.player.root);
    opponents.push_back(karts.opponent.root);
  });
  engine.LoadSceneNow("Race");
  engine.LoadSceneNow("Race");
  ASSERT_EQ(players.size(), 2u);
  // The first load's references are tested after the second load, so a template destroyed along
  // with its scene would show up here.
  ASSERT_TRUE(players[0] && opponents[0]) << "the first load's templates survive the second load";
  EXPECT_EQ(players[0].Get(), players[1].Get());
  EXPECT_EQ(opponents[0].Get(), opponents[1].Get());
  // Dressed means that the upgrade looks have one entry per stage in the assets and that the cart
  // knows its mesh renderer.
  for (const rk::Ref<rk::GameObject>& kart : {players[1], opponents[1]}) {
    const KartUpgradeController* looks = kart->GetComponent<KartUpgradeController>();
    ASSERT_NE(looks, nullptr) << kart->name;
    EXPECT_EQ(looks->cartUpgrades.size(), GameAssets::Get().kartLooks.stages.size());
    EXPECT_TRUE(kart->GetComponent<Cart>()->cartMeshRenderer) << kart->name;
  }
}

}  // namespace
}  // namespace game::test
