// Cost of laying out a race's level at each scene load: building every level's templates from the
// loaded data, then cloning one level with its finish, lane and pads and extruding its road.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/spline/TrackMeshGenerator.h"
#include "game/race/LevelContent.h"
#include "game/race/LevelData.h"
#include "game/race/LevelManager.h"

namespace {

const game::LevelCatalogue& Catalogue() {
  static const game::LevelCatalogue c = game::LevelCatalogue::Load(RAMKART_ASSET_DIR);
  return c;
}

void BM_BuildLevelTemplates(benchmark::State& state) {
  for (auto _ : state) {
    rk::Engine engine;
    std::shared_ptr<game::LevelManager> manager = game::BuildLevelTemplates(engine, Catalogue());
    benchmark::DoNotOptimize(manager.get());
  }
}
BENCHMARK(BM_BuildLevelTemplates)->Unit(benchmark::kMillisecond);

void BM_CloneAndBuildOneLevel(benchmark::State& state) {
  rk::Engine engine;
  std::shared_ptr<game::LevelManager> manager = game::BuildLevelTemplates(engine, Catalogue());
  const game::PlayableLevel& level = manager->DefaultLevelSet.levels.at(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    rk::GameObject& clone = engine.Instantiate(*level.level);
    clone.GetComponentInChildren<rk::TrackMeshGenerator>()->Build();
    engine.Instantiate(*level.finish);
    engine.Instantiate(*level.finishLane);
    state.PauseTiming();
    engine.Destroy(clone);
    engine.FlushEndOfFrame();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CloneAndBuildOneLevel)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
