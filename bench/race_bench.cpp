// A whole race, headless, as a balancing run plays it: 20 karts (the "NewEnemyCount" cohort),
// the populated track, the autoplay driver on the player's side, from the scene load through
// the start control and the countdown to the race's end, at saved level 0 (coins and boosts on
// the first track) and level 6 (every kind of track object, on the second track). Reports the
// wall time per race and the race's game time, so the speed-up over real time can be read off.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/HeadlessServices.h"
#include "engine/core/Engine.h"
#include "engine/core/ResourceFolders.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/sdk/PublisherSdk.h"
#include "game/app/GameAssets.h"
#include "game/app/RaceSummary.h"
#include "game/app/Scenes.h"
#include "game/race/CartManager.h"
#include "game/core/GameConstant.h"
#include "game/core/GameContext.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMaxFrames = 150 * 60;  ///< a race that has not ended after this long is cut off

void BM_WholeRace(benchmark::State& state) {
  rk::AssetDir() = RAMKART_ASSET_DIR;
  game::GameAssets::Load(rk::AssetDir());
  // The services of a headless game run, with the local SDK reporting the big-field cohort.
  rk::Engine engine;
  engine.random().Seed(7);
  engine.SetPrefs(std::make_unique<rk::PreferenceStore>());
  engine.SetSdk(std::make_unique<rk::LocalPublisherSdk>(
      engine, rk::LocalPublisherSdk::Options{std::string("NewEnemyCount"), rk::AdsMode::Never, {}}));
  bench::AddHeadlessServices(engine);
  game::RaceLog& log = engine.AddSystem<game::RaceLog>(game::RaceLog::Options{false, 0, nullptr});
  game::RegisterScenes(engine, game::SceneOptions{true});
  // The cohort is settled once, in "Preload"; every race after it is a fresh "Main_Small".
  engine.LoadSceneNow("Preload");
  for (int i = 0; i < 10 && engine.activeScene() != "Main_Small"; ++i) engine.Frame(kFrame);
  // One frame of the first race builds the track's collision shapes, which every later race of
  // the process reuses; the races timed below are those later ones. (The first race of a process
  // takes about 20 ms more, see the README.)
  engine.Frame(kFrame);

  double raceSeconds = 0.0;
  long long ended = 0, karts = 0, frames = 0;
  for (auto _ : state) {
    engine.prefs().SetInt(game::GameConstant::levelSaved, static_cast<int>(state.range(0)));
    engine.LoadSceneNow("Main_Small");
    const long long before = log.racesEnded();
    int f = 0;
    for (; f < kMaxFrames && log.racesEnded() == before; ++f) engine.Frame(kFrame);
    frames += f;
    if (log.racesEnded() > before) {
      ++ended;
      raceSeconds += log.last().raceSeconds;
      karts = log.last().karts;
    } else if (const game::CartManager* roster = game::GameContext::Of(engine).cartManager.Get()) {
      karts = static_cast<long long>(roster->activeCarts.size() + roster->killedOpponents.size());
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["races_ended"] = static_cast<double>(ended) / n;
  state.counters["race_seconds"] = ended > 0 ? raceSeconds / static_cast<double>(ended) : 0.0;
  state.counters["frames"] = static_cast<double>(frames) / n;
  state.counters["karts"] = static_cast<double>(karts);
  state.SetLabel(ended > 0 ? "whole race, load to end" : "the race did not end: no karts or no finish yet");
}
BENCHMARK(BM_WholeRace)->ArgName("level")->Arg(0)->Arg(6)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
