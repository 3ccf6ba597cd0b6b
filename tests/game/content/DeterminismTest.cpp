#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "../GameFixture.h"
#include "game/core/LevelController.h"

namespace game::test {
namespace {

// Runs five races' set-up from one seed and records every random choice the set-up made.
std::vector<int> LayoutsFromSeed(std::uint64_t seed) {
  GameFixture f;
  f.engine.random().Seed(seed);
  f.StartRace();
  std::vector<int> layouts;
  for (int race = 0; race < 5; ++race) {
    layouts.push_back(LevelController::Instance()->landingPadLayoutIndex);
    layouts.push_back(static_cast<int>(f.engine.random().Range(0, 1000000)));
    f.engine.LoadScene("Main_Small");
    f.Frames(2);
  }
  return layouts;
}

TEST(Determinism, ASeededRunReplaysEveryRandomChoice) {
  const std::vector<int> first = LayoutsFromSeed(42);
  EXPECT_EQ(LayoutsFromSeed(42), first);
  EXPECT_NE(LayoutsFromSeed(43), first);
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

TEST(RaceReload, EveryReloadLeavesTheSameWorldBehind) {
  GameFixture f;
  f.StartRace();
  // Races differ only by their random landing-pad layout: the same layout must give the same
  // number of objects (and live references) every time, or something outlives its race.
  std::map<int, std::pair<std::size_t, std::size_t>> seen;
  int repeats = 0;
  for (int race = 0; race < 12; ++race) {
    GameState::Instance()->LoadLevel();  // through the interstitial, as the results screen does
    f.Frames(3);
    const int layout = LevelController::Instance()->landingPadLayoutIndex;
    const std::pair<std::size_t, std::size_t> counts{f.engine.objectCount(), rk::ObjectRegistry::LiveCount()};
    auto [it, first] = seen.emplace(layout, counts);
    if (!first) {
      ++repeats;
      EXPECT_EQ(counts, it->second) << "race " << race << ", layout " << layout;
    }
  }
  EXPECT_GT(repeats, 0);
  EXPECT_EQ(f.engine.activeScene(), "Main_Small");
  EXPECT_EQ(GameState::currentGameState, EGameState::PreGame);
}

}  // namespace
}  // namespace game::test
