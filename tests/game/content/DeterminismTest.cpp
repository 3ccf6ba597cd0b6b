#include <gtest/gtest.h>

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
