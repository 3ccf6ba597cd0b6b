// Cost of reloading the race scene "Main_Small" through its first two frames: tearing down the
// last race, building the scene (level templates, the level's clone and its road), waking it and
// the first physics steps with every collision shape the level needs.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/HeadlessServices.h"
#include "engine/core/Engine.h"
#include "engine/core/ResourceFolders.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/app/GameAssets.h"
#include "game/app/Scenes.h"

namespace {

// The saved level picks the level and which kinds of track object are placed: from level 10 on
// every kind and the jump pads are on the track.
void BM_ReloadMainSmall(benchmark::State& state) {
  rk::AssetDir() = RAMKART_ASSET_DIR;
  game::GameAssets::Load(rk::AssetDir());
  // The services of a headless game run.
  rk::Engine engine;
  engine.SetPrefs(std::make_unique<rk::PreferenceStore>());
  engine.prefs().SetInt("level", static_cast<int>(state.range(0)));
  bench::AddHeadlessServices(engine);
  game::RegisterScenes(engine);
  engine.LoadSceneNow("Main_Small");
  for (int i = 0; i < 3; ++i) engine.Frame(1.0f / 60.0f);  // the first load pays for what is cached
  for (auto _ : state) {
    engine.LoadSceneNow("Main_Small");
    engine.Frame(1.0f / 60.0f);
    engine.Frame(1.0f / 60.0f);
  }
  state.SetLabel("load and two frames, physics steps included");
}
BENCHMARK(BM_ReloadMainSmall)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
