#include <gtest/gtest.h>

#include <cmath>

#include "PopulationFixture.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/race/GameState.h"
#include "../TheGame.h"

namespace game::test {
namespace {

std::vector<ObjectData> FiveKinds() {
  return {Record(Kind::Boosts, 0, 0.5f), Record(Kind::Slows, 2, 0.25f), Record(Kind::Items, 4, 0.1f),
          Record(Kind::Coins, 0, 0.1f, true), Record(Kind::Mix, 6, 2.0f)};
}

// 20 slots for objects and 2 for jump pads; 2 go to mixed groups, leaving 18 for the shares.
TEST(TrackPopulation, EachKindTakesItsShareOfTheSlots) {
  GameFixture f;
  f.StartRace();  // no unlocking cohort: every kind from the first race on
  f.prefs().SetInt("level", 5);  // jump pads from the second level on
  PopulationSetup setup;
  setup.records = FiveKinds();
  RegisterPopulationScene(f.engine, setup);
  f.engine.LoadSceneNow("PopulationTest");
  const RacingUtilityController& u = *TheGame().racingUtilityController.Get();

  const std::map<std::string, int> placed = PlacedByName(f.engine);
  const std::map<std::string, int> expected = {{"T_JumpPad", 2}, {"T_Boosts", 9}, {"T_Slows", 4},
                                               {"T_Items", 1},   {"T_Coins", 1},  {"T_Mix", 2}};
  EXPECT_EQ(placed, expected);
  EXPECT_EQ(u.freeSlots().size(), 22u - 19u);
  for (const char* key : {"Boosts_Unlock", "Slows_Unlock", "Items_Unlock", "Coins_Unlock", "Mix_Unlock"})
    EXPECT_EQ(f.prefs().GetInt(key, 0), 1) << key;

  // Jump pads sit on slots no higher than 0.8 of the track (no shift, slots over the whole track).
  for (RacingUtility* r : f.engine.FindObjectsOfType<RacingUtility>()) {
    if (r->gameObject().name != "T_JumpPad") continue;
    EXPECT_LE(r->trackPercent, 0.8f + 1e-6f);
    const float slot = r->trackPercent * 22.0f;
    EXPECT_NEAR(slot, std::round(slot), 1e-3f);
    EXPECT_EQ(r->transform().parent(), &u.transform());
    EXPECT_NEAR(r->transform().localScale().x, 0.8f, 1e-6f);
  }
}

TEST(TrackPopulation, UnlocksFollowTheSavedLevelInTheUnlockingCohort) {
  GameFixture f("NewRacingUtilityUnlocking");
  f.StartRace();
  f.prefs().SetInt("level", 2);
  PopulationSetup setup;
  setup.records = FiveKinds();
  setup.records[2].useUnlockPopup = true;   // Items, from level 4
  setup.records[4].forceActive = true;      // Mix, from level 6, but forced
  RegisterPopulationScene(f.engine, setup);
  f.engine.LoadSceneNow("PopulationTest");
  RacingUtilityController& u = *TheGame().racingUtilityController.Get();
  std::vector<std::string> announced;
  u.OnUnlockAnnounced.Add([&](const ObjectData& d) { announced.push_back(d.name); });

  const std::map<std::string, int> placed = PlacedByName(f.engine);
  EXPECT_EQ(placed.count("T_Items"), 0u);  // locked: its share stays empty
  EXPECT_EQ(placed.count("T_JumpPad"), 0u);  // level 2 is below the second level's first number
  EXPECT_EQ(placed.at("T_Slows"), 4);
  EXPECT_EQ(placed.at("T_Mix"), 2);
  struct Key {
    const char* key;
    int value;
  };
  for (const Key k : {Key{"Boosts_Unlock", 1}, Key{"Slows_Unlock", 1}, Key{"Items_Unlock", 0}, Key{"Coins_Unlock", 1},
                      Key{"Mix_Unlock", 0}})
    EXPECT_EQ(f.prefs().GetInt(k.key, 0), k.value) << k.key << " after loading at level 2";
  EXPECT_TRUE(announced.empty());  // silent unlocks

  // A lost race unlocks nothing; a won race that reaches level 4 unlocks Items and announces it.
  f.prefs().SetInt("level", 4);
  TheGame().gameState.Get()->postGameSuccess = false;
  TheGame().OnPostGame.Raise();
  EXPECT_EQ(f.prefs().GetInt("Items_Unlock", 0), 0);
  TheGame().gameState.Get()->postGameSuccess = true;
  TheGame().OnPostGame.Raise();
  EXPECT_EQ(f.prefs().GetInt("Items_Unlock", 0), 1);
  EXPECT_EQ(announced, std::vector<std::string>{"Items"});
}

// Counts that cannot fit would have the slot choice draw for ever; it stops that kind instead.
TEST(TrackPopulation, SlotChoiceWithNoQualifyingSlotStopsThatKind) {
  GameFixture f;
  f.StartRace();
  f.prefs().SetInt("level", 5);
  PopulationSetup setup;
  setup.utilityCount = 4;
  setup.jumpPadCount = 6;               // 10 slots; only v / 10 <= 0.25 qualify: slots 0, 1, 2
  setup.jumpPadTrackPosition = 0.25f;
  setup.records = {Record(Kind::Boosts, 0, 1.0f), Record(Kind::Coins, 0, 1.0f, true), Record(Kind::Mix, 0, 0.0f)};
  RegisterPopulationScene(f.engine, setup);
  f.engine.LoadSceneNow("PopulationTest");
  RacingUtilityController& u = *TheGame().racingUtilityController.Get();
  const std::map<std::string, int> placed = PlacedByName(f.engine);
  EXPECT_EQ(placed.at("T_JumpPad"), 3);
  EXPECT_EQ(placed.at("T_Boosts"), 4);  // asked for 4 of the 7 left
  EXPECT_EQ(placed.at("T_Coins"), 3);   // asked for 4 rows, 3 slots left
  EXPECT_TRUE(u.freeSlots().empty());
  EXPECT_FALSE(u.GetUtilityIndex(1.0f).has_value());
}

TEST(TrackPopulation, CoinRowsFollowTheTrackFromTheirSlot) {
  GameFixture f;
  f.StartRace();
  PopulationSetup setup;
  setup.utilityCount = 10;
  setup.records = {Record(Kind::Coins, 0, 0.5f, true), Record(Kind::Mix, 0, 0.0f)};
  RegisterPopulationScene(f.engine, setup);
  f.engine.LoadSceneNow("PopulationTest");
  // 5 rows of 3 coins, 4 units apart, centred half a row behind the slot: on the straight track
  // along +z coin k of a row on slot s is at z = 400 s / 10 + 4 k - 6, x = 1.5, y = 0.5.
  int rows = 0;
  for (RacingUtility* r : f.engine.FindObjectsOfType<RacingUtility>()) {
    if (r->gameObject().name != "T_Coins") continue;
    ++rows;
    const rk::Transform& row = r->transform();
    EXPECT_EQ(row.parent(), nullptr);
    ASSERT_EQ(row.childCount(), 3);
    const float slot = (row.GetChild(0).position().z + 6.0f) / 40.0f;
    EXPECT_NEAR(slot, std::round(slot), 1e-3f);
    for (int k = 0; k < 3; ++k) {
      const rk::Vec3 p = row.GetChild(k).position();
      EXPECT_NEAR(p.z, 40.0f * std::round(slot) + 4.0f * static_cast<float>(k) - 6.0f, 1e-2f) << k;
      EXPECT_NEAR(p.x, 1.5f, 1e-3f);
      EXPECT_NEAR(p.y, 0.5f, 1e-3f);
    }
  }
  EXPECT_EQ(rows, 5);
}

/// A population with no track objects and no jump pads: only the flying coins of the finish.
PopulationSetup FlyingCoinsOnly() {
  PopulationSetup setup;
  setup.utilityCount = 0;
  setup.jumpPadCount = 0;
  setup.records = {Record(Kind::Mix, 0, 0.0f)};
  return setup;
}

TEST(TrackPopulation, FlyingCoinsArcFromTheKartTowardsTheLandingTarget) {
  GameFixture f;
  f.StartRace();
  PopulationSetup setup = FlyingCoinsOnly();
  setup.tweak = [](rk::Engine& e, RacingUtilityController& u) {
    u.collectible = e.CreateTemplate("FlyingCoin");
    u.flyingCoins = rk::Curve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
    u.flyingCoinsSetCount = 4;
    u.collectibeOffset = rk::Vec2(2.0f, 0.0f);
    u.collectibeMaxOffset = rk::Vec2(0.5f, 0.0f);
  };
  RegisterPopulationScene(f.engine, setup);
  f.engine.LoadSceneNow("PopulationTest");
  RacingUtilityController& u = *TheGame().racingUtilityController.Get();
  const rk::Vec3 target = TheGame().levelController.Get()->landingTarget->transform().position();  // (0, 0, 500)
  const rk::Vec3 start(0.0f, 20.0f, 400.0f);
  u.SpawnFlyingCoinsFrom(start);
  std::vector<rk::GameObject*> coins;
  for (const auto& o : f.engine.objects())
    if (o->name == "FlyingCoin" && !o->isTemplate()) coins.push_back(o.get());
  ASSERT_EQ(coins.size(), 4u);
  for (std::size_t i = 0; i < coins.size(); ++i) {
    const float t = static_cast<float>(i) / 4.0f * 0.45f + 0.3f;
    const rk::Transform& c = coins[i]->transform();
    const rk::Vec3 p = c.position();
    EXPECT_NEAR(p.z, start.z + (target.z - start.z) * t, 1e-3f) << i;
    EXPECT_NEAR(p.y, target.y + (start.y - target.y) * (1.0f - t), 1e-3f) << i;
    EXPECT_LE(std::fabs(p.x), 0.5f + 1e-4f) << i;
    EXPECT_NEAR(c.forward().z, 1.0f, 1e-4f) << i;
  }
  EXPECT_NEAR(coins.back()->transform().position().z, 400.0f + 100.0f * (0.3f + 0.45f * 3.0f / 4.0f), 1e-3f);

  // An authored span lays the same number of coins from its first share towards its end.
  for (rk::GameObject* c : coins) c->name = "FirstArc";
  u.flyingCoinsSpan = rk::Vec2(0.2f, 1.0f);
  u.SpawnFlyingCoinsFrom(start);
  std::vector<float> zs;
  for (const auto& o : f.engine.objects())
    if (o->name == "FlyingCoin" && !o->isTemplate()) zs.push_back(o->transform().position().z);
  ASSERT_EQ(zs.size(), 4u);
  for (std::size_t i = 0; i < zs.size(); ++i) EXPECT_NEAR(zs[i], 400.0f + 100.0f * (0.2f + 0.8f * static_cast<float>(i) / 4.0f), 1e-3f) << i;
}

// The course end, the opponents' glide target and the coins' aim are one point, even when the
// scene gives the racing-utility controller a target of its own.
TEST(TrackPopulation, TheLandingTargetIsOnePoint) {
  GameFixture f;
  f.StartRace();
  PopulationSetup setup = FlyingCoinsOnly();
  setup.tweak = [](rk::Engine& e, RacingUtilityController& u) {
    rk::GameObject& stray = e.CreateObject("StrayTarget");
    stray.transform().SetPosition(rk::Vec3(50.0f, -30.0f, 900.0f));
    u.landingTarget = stray;
    u.collectible = e.CreateTemplate("FlyingCoin");
    u.flyingCoinsSetCount = 1;
    u.flyingCoins = rk::Curve::Constant(0.0f);
  };
  RegisterPopulationScene(f.engine, setup);
  f.engine.LoadSceneNow("PopulationTest");
  const RacingUtilityController& u = *TheGame().racingUtilityController.Get();
  const LevelController& level = *TheGame().levelController.Get();
  ASSERT_TRUE(level.landingTarget);
  EXPECT_EQ(u.landingTarget.Get(), level.landingTarget.Get());
  const rk::Vec3 target = level.landingTarget->transform().position();
  EXPECT_NEAR(target.z, 500.0f, 1e-2f);  // the lane's mark, 100 beyond the track's end
  EXPECT_NEAR(u.distanceToLandingTarget, 100.0f, 1e-2f);
  EXPECT_NEAR(u.landingTargetXZ.y, target.z, 1e-3f);

  TheGame().racingUtilityController.Get()->SpawnFlyingCoinsFrom(rk::Vec3(0.0f, 10.0f, 400.0f));
  const rk::GameObject* coin = nullptr;
  for (const auto& o : f.engine.objects())
    if (o->name == "FlyingCoin" && !o->isTemplate()) coin = o.get();
  ASSERT_NE(coin, nullptr);
  EXPECT_NEAR(coin->transform().position().z, 430.0f, 1e-3f);  // 0.3 of the way to the one target
  EXPECT_NEAR(coin->transform().position().y, target.y, 1e-3f);
}

}  // namespace
}  // namespace game::test
