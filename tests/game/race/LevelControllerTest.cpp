/*
 * Checks how a saved level number becomes a built level: which record of the active set it picks,
 * where the clones of its pieces are placed, and which set a cohort plays. The scene tests
 * register "LevelTest", load it and then read the LevelController found through TheGame(). A saved
 * level or random seed is set before that load, since the level and the pad layout are chosen
 * during it. The Planet test needs just a bare engine.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "../GameFixture.h"
#include "../LevelFixture.h"
#include "game/race/Planet.h"
#include "../TheGame.h"

namespace game::test {
namespace {

TEST(LevelController, LevelNumbersMapOntoTheSetInRunsOfStages) {
  struct Row {
    int stages, levels;
    std::vector<std::pair<int, int>> numberToIndex;
  };
  // The index is the number divided by the stages, then wrapped by the count of levels: with 5
  // stages and 3 levels, 14 / 5 = 2 gives index 2, while 15 / 5 = 3 wraps to 0. The negative
  // numbers give index 0.
  const Row rows[] = {
      {5, 3, {{0, 0}, {4, 0}, {5, 1}, {9, 1}, {10, 2}, {14, 2}, {15, 0}, {19, 0}, {20, 1}}},
      {1, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {7, 1}}},
      {5, 1, {{0, 0}, {12, 0}}},
      {5, 3, {{-1, 0}, {-7, 0}}},  // a tampered save still names a level of the set
  };
  for (const Row& r : rows)
    for (auto [n, expected] : r.numberToIndex)
      EXPECT_EQ(LevelController::LevelIndexFor(n, r.stages, r.levels), expected)
          << "level " << n << ", " << r.stages << " stages, " << r.levels << " levels";
}

// The whole set-up at creation: the saved level picks the level, and the clones land where the
// level's record says.
TEST(LevelController, SavedLevelPicksTheLevelAndItsPiecesAreClonedUnderTheirParents) {
  for (auto [saved, index] : {std::pair{0, 0}, {4, 0}, {5, 1}, {9, 1}, {10, 2}, {14, 2}, {15, 0}, {19, 0}}) {
    GameFixture f;
    f.StartRace();
    f.prefs().SetInt("level", saved);
    RegisterLevelTestScene(f.engine, {}, 5);
    f.engine.LoadSceneNow("LevelTest");

    LevelController* level = TheGame().levelController.Get();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(TheGame().activeLevelIndex, index) << "saved level " << saved;
    // The test records carry their index in the names of their pieces, so a name ending in another
    // number would betray a piece taken from the wrong record.
    const std::string n = std::to_string(index);
    ASSERT_TRUE(level->levelInstance);
    EXPECT_EQ(level->levelInstance->name, "Level_" + n);
    EXPECT_FALSE(level->levelInstance->isTemplate());
    // The track spline is the clone's own, not the template's.
    ASSERT_TRUE(level->trackSpline);
    EXPECT_TRUE(level->trackSpline->gameObject().transform().IsChildOf(level->levelInstance->transform()));

    RacingUtilityController* utility = TheGame().racingUtilityController.Get();
    ASSERT_NE(utility, nullptr);
    ASSERT_TRUE(level->finishInstance && level->finishLaneInstance);
    EXPECT_EQ(level->finishInstance->name, "Finish_" + n);
    EXPECT_EQ(level->finishInstance->transform().parent(), &utility->finishVisualsParent->transform());
    EXPECT_EQ(level->finishInstance->transform().localPosition(), rk::Vec3(0.0f, 1.0f, -5.0f));
    EXPECT_EQ(level->finishLaneInstance->name, "Lane_" + n);
    EXPECT_EQ(level->finishLaneInstance->transform().parent(), &utility->landingLaneParent->transform());

    // One pad layout under the lane's pad parent, keeping its own local pose.
    ASSERT_TRUE(level->landingPadsInstance);
    const LandingLane* lane = level->finishLaneInstance->GetComponent<LandingLane>();
    ASSERT_NE(lane, nullptr);
    EXPECT_EQ(level->landingPadsInstance->transform().parent(), &lane->landingPadParent->transform());
    EXPECT_EQ(level->landingPadsInstance->name, "Pads_" + std::to_string(level->landingPadLayoutIndex));
    // Layout i has an x of i, so index 2 expects (2, 0, 3); a clone moved onto its parent's origin
    // would fail on the z of 3.
    EXPECT_EQ(level->landingPadsInstance->transform().localPosition(),
              rk::Vec3(static_cast<float>(level->landingPadLayoutIndex), 0.0f, 3.0f));
  }
}

TEST(LevelController, OnlyTheAlteredMapOrderCohortPlaysTheAlteredSet) {
  struct Row {
    std::optional<std::string> cohort;
    bool startRace;  ///< false: no cohort manager at all
    bool altered;
  };
  const Row rows[] = {
      {"AlteredMapOrder", true, true},
      {"NewEnemyCount", true, false},
      {"", true, false},
      {std::nullopt, false, false},
  };
  for (const Row& r : rows) {
    GameFixture f(r.cohort);
    // StartRace supplies the cohort manager; without it the set-up has to fall back on the default
    // set.
    if (r.startRace) f.StartRace();
    std::shared_ptr<LevelManager> manager;
    RegisterLevelTestScene(f.engine, {}, 5, &manager);
    f.engine.LoadSceneNow("LevelTest");
    ASSERT_NE(manager, nullptr);
    const std::string label = r.cohort ? *r.cohort : "no manager";
    ASSERT_EQ(manager->activeLevelSet.levels.size(), 3u) << label;
    // The altered set is the default one reversed: its first level is "level2".
    EXPECT_EQ(manager->activeLevelSet.levels[0].name, r.altered ? "level2" : "level0") << label;
    EXPECT_EQ(TheGame().levelController.Get()->levelInstance->name, r.altered ? "Level_2" : "Level_0") << label;
    // The level is still built in this row; the change of scene shows after the next frame.
    if (!r.startRace) {
      // Asking for the missing manager sends the app back to "Preload".
      f.Frames(1);
      EXPECT_EQ(f.engine.activeScene(), "Preload");
    }
  }
}

TEST(LevelController, TheSameLevelNumberCanGetDifferentPadLayouts) {
  std::set<int> seen;
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    GameFixture f;
    f.StartRace();
    // Seeding after StartRace keeps the draws made by that race from shifting the layout draw, so
    // a seed gives the same layout on repeated runs.
    f.engine.random().Seed(seed);
    f.prefs().SetInt("level", 7);
    RegisterLevelTestScene(f.engine, {}, 5);
    f.engine.LoadSceneNow("LevelTest");
    const int layout = TheGame().levelController.Get()->landingPadLayoutIndex;
    ASSERT_GE(layout, 0);
    ASSERT_LT(layout, 3);
    seen.insert(layout);
  }
  // There are three layouts, and the twelve fixed seeds must between them reach each one; a layout
  // tied to the level number would leave a single entry.
  EXPECT_EQ(seen.size(), 3u);
}

TEST(LevelController, TheLanesLandingMarkBecomesTheLandingTarget) {
  GameFixture f;
  f.StartRace();
  TestLevelDesign design;
  // The radius has to travel from the design through the lane to the controller.
  design.laneCircleRadius = 17.0f;
  RegisterLevelTestScene(f.engine, design, 5);
  f.engine.LoadSceneNow("LevelTest");
  LevelController& level = *TheGame().levelController.Get();
  ASSERT_TRUE(level.landingTarget);
  EXPECT_EQ(level.landingTarget->name, "LandingTarget");  // the scene's own object, moved
  EXPECT_EQ(level.landingTarget->transform().parent()->gameObject().name, "Mark");
  EXPECT_FLOAT_EQ(level.landingCircleRadius, 17.0f);
  // The utility must hold the same object as the controller, not a second target.
  EXPECT_EQ(TheGame().racingUtilityController.Get()->landingTarget, level.landingTarget);
}

TEST(Planet, RingShowsByItsProbability) {
  // Probability 1 always shows the ring; 0 hides it unless the draw is exactly 0.
  for (float probability : {1.0f, 0.0f}) {
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
      rk::Engine engine;
      engine.random().Seed(seed);
      rk::GameObject& planet = engine.CreateObject("Planet");
      // Must be set before the first frame, in which the planet decides about its ring; until then
      // the ring is active.
      planet.AddComponent<Planet>().ringProbability = probability;
      rk::GameObject& ring = engine.CreateObject("Ring", &planet.transform());
      rk::GameObject& moon = engine.CreateObject("Moon", &planet.transform());
      EXPECT_TRUE(ring.activeSelf());
      engine.Frame(1.0f / 60.0f);
      EXPECT_EQ(ring.activeSelf(), probability == 1.0f) << "probability " << probability << ", seed " << seed;
      EXPECT_TRUE(moon.activeSelf());  // only the first child is the ring
    }
  }
}

}  // namespace
}  // namespace game::test
