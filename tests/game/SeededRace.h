#pragma once
// A whole autoplay race in the test process, as `--headless --autoplay --seed S` plays it: the
// headless services, the local SDK, the autoplay driver pressing start, a fixed 1/60 s frame.
// `each` runs after every frame until the race has ended (or a cut-off).
#include <cstdint>
#include <functional>
#include <memory>

#include "bench/HeadlessServices.h"
#include "engine/core/Engine.h"
#include "engine/core/ResourceFolders.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/sdk/PublisherSdk.h"
#include "game/app/GameAssets.h"
#include "game/app/RaceSummary.h"
#include "game/app/Scenes.h"
#include "game/core/GameConstant.h"

namespace game::test {

struct SeededRace {
  static constexpr float kFrame = 1.0f / 60.0f;
  static constexpr int kMaxFrames = 150 * 60;

  rk::Engine engine;
  RaceLog* log = nullptr;

  explicit SeededRace(std::uint64_t seed) {
    rk::AssetDir() = RAMKART_ASSET_DIR;
    if (!GameAssets::Loaded()) GameAssets::Load(rk::AssetDir());
    engine.random().Seed(seed);
    engine.SetPrefs(std::make_unique<rk::PreferenceStore>());
    engine.SetSdk(std::make_unique<rk::LocalPublisherSdk>(
        engine, rk::LocalPublisherSdk::Options{std::nullopt, rk::AdsMode::Never, {}}));
    bench::AddHeadlessServices(engine);
    log = &engine.AddSystem<RaceLog>(RaceLog::Options{false, 0, nullptr});
    RegisterScenes(engine, SceneOptions{true});
  }

  /// Plays one race at the saved level; returns whether it ended before the cut-off.
  bool Play(int savedLevel, const std::function<void()>& each) {
    engine.prefs().SetInt(GameConstant::levelSaved, savedLevel);
    engine.LoadSceneNow("Preload");
    const long long before = log->racesEnded();
    for (int f = 0; f < kMaxFrames && log->racesEnded() == before; ++f) {
      engine.Frame(kFrame);
      if (each) each();
    }
    return log->racesEnded() > before;
  }
};

}  // namespace game::test
