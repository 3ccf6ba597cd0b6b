// Cost of reading and checking the authored data: everything loaded at start-up, and the sound
// table (with its clips) read while the race scene is built.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/audio/AudioClip.h"
#include "engine/core/Data.h"
#include "engine/physics/PhysicsSettings.h"
#include "game/app/GameAssets.h"
#include "game/race/LevelData.h"
#include "game/audio/Sound.h"

namespace {

const std::filesystem::path kAssets = RAMKART_ASSET_DIR;

void BM_LoadGameAssets(benchmark::State& state) {
  for (auto _ : state) game::GameAssets::Load(kAssets);
}
BENCHMARK(BM_LoadGameAssets)->Unit(benchmark::kMillisecond);

void BM_LoadLevelCatalogue(benchmark::State& state) {
  for (auto _ : state) {
    game::LevelCatalogue c = game::LevelCatalogue::Load(kAssets);
    benchmark::DoNotOptimize(c.levels.data());
  }
}
BENCHMARK(BM_LoadLevelCatalogue)->Unit(benchmark::kMillisecond);

void BM_LoadPhysicsSettings(benchmark::State& state) {
  for (auto _ : state) {
    rk::PhysicsSettings s = rk::PhysicsSettings::Load(kAssets / "physics.json");
    benchmark::DoNotOptimize(s.gravity);
  }
}
BENCHMARK(BM_LoadPhysicsSettings)->Unit(benchmark::kMicrosecond);

// The sound table with every clip decoded afresh (the run-wide clip cache is bypassed).
void BM_LoadSoundTableAndClips(benchmark::State& state) {
  for (auto _ : state) {
    const rk::DataFile f = rk::DataFile::Load(kAssets / "sounds.json");
    for (const rk::DataNode& n : f.root().Array("sounds")) {
      auto clip = rk::AudioClip::Load(kAssets / n.String("clip"));
      benchmark::DoNotOptimize(clip.get());
      game::Sound s = game::Sound::FromData(n, kAssets);
      benchmark::DoNotOptimize(s.volume);
    }
  }
}
BENCHMARK(BM_LoadSoundTableAndClips)->Unit(benchmark::kMillisecond);

}  // namespace
