/*
 * Checks how a cohort name turns into flags and how the manager lives through scene loads. The
 * cohort is handed to the fixture before a scene is loaded, and the manager is then read through
 * the running game. Scene changes that the game makes itself need frames to run, whereas
 * LoadSceneNow takes effect at once.
 */
#include <gtest/gtest.h>

#include "../GameFixture.h"
#include "game/race/ABTestManager.h"
#include "../TheGame.h"

namespace game::test {
namespace {

struct Flags {
  bool unlocking, count, behavior, medium, reduced, altered;
  bool operator==(const Flags&) const = default;
};

// The values are matched to the fields by position and all are bools, so a swapped pair would
// still compile.
Flags Read(const ABTestManager& m) {
  return {m.NewRacingUtilityUnlocking(), m.NewEnemyCount(), m.NewEnemyBehavior(),
          m.MediumEnemyDifficulty(), m.ReducedAdFrequency(), m.AlteredMapOrder()};
}

TEST(ABTestManager, CohortNamesMatchExactlyAndSetAtMostOneFlag) {
  struct Row {
    const char* cohort;
    Flags expected;
  };
  // Empty braces leave all six flags false. The near misses differ only in case or by a trailing
  // space.
  const Row rows[] = {
      {"NewRacingUtilityUnlocking", {true, false, false, false, false, false}},
      {"NewEnemyCount", {false, true, false, false, false, false}},
      {"NewEnemyBehavior", {false, false, true, false, false, false}},
      {"MediumEnemyDifficulty", {false, false, false, true, false, false}},
      {"ReducedAdFrequency", {false, false, false, false, true, false}},
      {"AlteredMapOrder", {false, false, false, false, false, true}},
      {"newenemycount", {}},
      {"NewEnemyCount ", {}},
      {"", {}},
      {"SomethingElse", {}},
  };
  for (const Row& r : rows) {
    // A fresh fixture for each row keeps one cohort's manager from reaching the next.
    GameFixture f(std::string(r.cohort));
    f.StartRace();
    ABTestManager* m = TheGame().abTestManager.Get();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Read(*m), r.expected) << "cohort \"" << r.cohort << "\"";
  }
}

TEST(ABTestManager, StaysInPreloadUntilTheSdkHasStarted) {
  GameFixture f("NewEnemyCount");
  f.engine.LoadSceneNow("Preload");
  EXPECT_FALSE(f.sdk->started());
  EXPECT_EQ(f.engine.activeScene(), "Preload");
  f.Frames(1);  // the SDK reports its start on a later frame, then the race loads at the frame's end
  EXPECT_TRUE(f.sdk->started());
  EXPECT_EQ(f.engine.activeScene(), "Main_Small");
}

TEST(ABTestManager, ASecondPreloadKeepsTheFirstManagerAndItsFlags) {
  GameFixture f("AlteredMapOrder");
  f.StartRace();
  ABTestManager* first = TheGame().abTestManager.Get();
  ASSERT_NE(first, nullptr);
  rk::Ref<ABTestManager> firstRef(first);
  f.engine.LoadScene("Preload");
  f.Frames(3);
  EXPECT_TRUE(firstRef);
  EXPECT_EQ(TheGame().abTestManager.Get(), first);
  EXPECT_TRUE(first->AlteredMapOrder());
  // The second visit to "Preload" must not leave a duplicate manager beside the first.
  EXPECT_EQ(f.engine.FindObjectsOfType<ABTestManager>().size(), 1u);
}

TEST(ABTestManager, ARaceSceneWithoutAManagerGoesBackToPreload) {
  GameFixture f;
  f.engine.LoadSceneNow("Main_Small");  // skips "Preload": no manager this run
  ASSERT_EQ(TheGame().abTestManager.Get(), nullptr);
  f.Frames(1);
  EXPECT_EQ(f.engine.activeScene(), "Preload");
  // These frames give "Preload" time to lead back into the race, so the detour ends where it
  // began.
  f.Frames(3);
  EXPECT_EQ(f.engine.activeScene(), "Main_Small");
}

}  // namespace
}  // namespace game::test
