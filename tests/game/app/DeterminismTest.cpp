#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "../GameFixture.h"
#include "game/race/LevelController.h"
#include "game/track/RacingUtility.h"
#include "../TheGame.h"

namespace game::test {
namespace {

// Runs five races' set-up from one seed and records every random choice the set-up made.
std::vector<int> LayoutsFromSeed(std::uint64_t seed) {
  GameFixture f;
  f.engine.random().Seed(seed);
  f.StartRace();
  std::vector<int> layouts;
  for (int race = 0; race < 5; ++race) {
    layouts.push_back(TheGame().levelController.Get()->landingPadLayoutIndex);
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

// Objects and live objects (objects and their components) in the subtree under `t`.
void CountSubtree(const rk::Transform& t, std::pair<std::size_t, std::size_t>& counts) {
  counts.first += 1;
  counts.second += 1 + t.gameObject().components().size();
  for (const rk::Transform* c : t.children()) CountSubtree(*c, counts);
}

// What the track population placed this race: each placed object's whole tree, once.
std::pair<std::size_t, std::size_t> PopulationCounts(rk::Engine& engine) {
  std::pair<std::size_t, std::size_t> counts{0, 0};
  for (RacingUtility* u : engine.FindObjectsOfType<RacingUtility>()) {
    const rk::Transform* parent = u->transform().parent();
    if (parent && parent->gameObject().GetComponentInParent<RacingUtility>()) continue;  // inside a placed group
    CountSubtree(u->transform(), counts);
  }
  return counts;
}

// The level templates: each is built when a race first clones it and kept for later races, so
// they grow in number as new levels and pad layouts come up.
std::pair<std::size_t, std::size_t> TemplateCounts(rk::Engine& engine) {
  std::pair<std::size_t, std::size_t> counts{0, 0};
  for (const auto& o : engine.objects())
    if (o->isTemplate() && !o->transform().parent()) CountSubtree(o->transform(), counts);
  return counts;
}

TEST(RaceReload, EveryReloadLeavesTheSameWorldBehind) {
  GameFixture f;
  f.StartRace();
  // Races differ by their random landing-pad layout and by what the track population placed:
  // leaving the placed objects and the templates out, the same layout must give the same number
  // of objects (and live references) every time, or something outlives its race.
  std::map<int, std::pair<std::size_t, std::size_t>> seen;
  int repeats = 0;
  for (int race = 0; race < 12; ++race) {
    TheGame().gameState.Get()->LoadLevel();  // through the interstitial, as the results screen does
    f.Frames(3);
    const int layout = TheGame().levelController.Get()->landingPadLayoutIndex;
    const std::pair<std::size_t, std::size_t> placed = PopulationCounts(f.engine);
    ASSERT_GT(placed.first, 0u);
    const std::pair<std::size_t, std::size_t> templates = TemplateCounts(f.engine);
    const std::pair<std::size_t, std::size_t> counts{f.engine.objectCount() - placed.first - templates.first,
                                                     rk::ObjectRegistry::LiveCount() - placed.second - templates.second};
    auto [it, first] = seen.emplace(layout, counts);
    if (!first) {
      ++repeats;
      EXPECT_EQ(counts, it->second) << "race " << race << ", layout " << layout;
    }
  }
  EXPECT_GT(repeats, 0);
  EXPECT_EQ(f.engine.activeScene(), "Main_Small");
  EXPECT_EQ(TheGame().currentGameState, EGameState::PreGame);
}

}  // namespace
}  // namespace game::test
