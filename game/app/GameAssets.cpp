#include "game/app/GameAssets.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "engine/core/Data.h"
#include "game/progression/UserProgression.h"

namespace game {

namespace {
std::optional<GameAssets>& Storage() {
  static std::optional<GameAssets> assets;
  return assets;
}
}  // namespace

void GameAssets::Load(const std::filesystem::path& dir) {
  GameAssets a;
  const rk::DataFile game = rk::DataFile::Load(dir / "game.json");
  const rk::DataNode g = game.root();
  a.tuning.preGameDelay = g.Int("preGameDelay", 0, 10);
  a.tuning.rewardedVideoCoinMultiplier = g.Int("rewardedVideoCoinMultiplier", 1, 100);
  a.tuning.opponentKillCoinAmount = g.Int("opponentKillCoinAmount", 0, 100000);
  if (g.Has("tutorialGlidingTimeScale"))
    a.tuning.tutorialGlidingTimeScale = g.Float("tutorialGlidingTimeScale", 0.01f, 1.0f);
  a.userProgression = UserProgression::Load(dir / "upgrades.json");
  a.levels = LevelCatalogue::Load(dir);
  a.trackObjects = TrackObjectCatalogue::Load(dir / "objects.json");
  const rk::DataFile camera = rk::DataFile::Load(dir / "camera.json");
  a.camera = CameraTuning::FromData(camera.root());
  const rk::DataFile kart = rk::DataFile::Load(dir / "kart.json");
  const rk::DataNode k = kart.root();
  a.kartBody.groundProbeLength = k.Float("groundProbeLength", 0.0f, 100.0f);
  a.kartBody.chassisTiltRate = k.Float("chassisTiltRate", 0.0f, 1000.0f);
  a.kartBody.hiddenTagPosition = k.Vec3Field("hiddenTagPosition");
  const rk::DataFile roster = rk::DataFile::Load(dir / "roster.json");
  a.roster.defaultGravity = roster.root().Float("defaultGravity", -1000.0f, 0.0f);
  a.roster.opponentCount = roster.root().Int("opponentCount", 0, 63);
  a.screens = InterfaceScreens::Load(dir);
  a.autoplay = AutoplayTuning::FromData(rk::DataFile::Load(dir / "autoplay.json").root());
  a.racers = RacerTuning::Load(dir / "racers.json", dir / "sounds.json");
  a.difficulty = std::make_shared<const DifficultyTuning>(DifficultyTuning::Load(dir / "difficulty.json"));
  a.kartLooks = KartLooksTuning::FromData(rk::DataFile::Load(dir / "kartlooks.json").root());
  const rk::DataFile lighting = rk::DataFile::Load(dir / "lighting.json");
  a.lighting.sunColor = rk::Gradient::FromData(lighting.root().Child("sunColor"));
  a.lighting.webScenePixels = lighting.root().Int("webScenePixels", 0, 100000000);
  a.presentation = PresentationTuning::Load(dir);
  a.haptics = rk::HapticPatterns::FromData(rk::DataFile::Load(dir / "haptics.json").root().Child("patterns"));
  Storage() = std::move(a);
}

GameAssets& GameAssets::Get() {
  if (!Storage()) {
    std::fputs("ramkart: game data used before it was loaded\n", stderr);
    std::abort();
  }
  return *Storage();
}

bool GameAssets::Loaded() { return Storage().has_value(); }

}  // namespace game
