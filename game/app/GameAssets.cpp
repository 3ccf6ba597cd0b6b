/*
 * Reads the game's data folder into one process-wide GameAssets object. Load fills it and Get
 * hands out a reference to it, so Load must have succeeded before the first Get; Loaded tells
 * whether it has. A second Load writes over the same object, so references already handed out then
 * see the new data.
 */
#include "game/app/GameAssets.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "engine/core/Data.h"
#include "engine/core/FieldReader.h"
#include "game/progression/UserProgression.h"

namespace game {

namespace {
std::optional<GameAssets>& Storage() {
  static std::optional<GameAssets> assets;
  return assets;
}
}  // namespace

void GameAssets::Load(const std::filesystem::path& dir) {
  // Filled as a local and stored only at the end: when a file throws, the assets loaded before
  // stay as they were.
  GameAssets a;
  // Every file refuses a key its loader does not know (a misspelling names file and field).
  rk::ReadFields(rk::DataFile::Load(dir / "game.json").root(), a.tuning);
  a.userProgression = UserProgression::Load(dir / "upgrades.json");
  a.levels = LevelCatalogue::Load(dir);
  a.trackObjects = TrackObjectCatalogue::Load(dir / "objects.json");
  a.camera = CameraTuning::FromData(rk::DataFile::Load(dir / "camera.json").root());
  rk::ReadFields(rk::DataFile::Load(dir / "kart.json").root(), a.kartBody);
  rk::ReadFields(rk::DataFile::Load(dir / "roster.json").root(), a.roster);
  a.screens = InterfaceScreens::Load(dir);
  const rk::DataFile autoplay = rk::DataFile::Load(dir / "autoplay.json");
  a.autoplay = AutoplayTuning::FromData(autoplay.root());
  // Must come after the reads above, since a key not read by then is refused.
  autoplay.RefuseUnread();
  a.sounds = SoundTable::Load(dir / "sounds.json");
  // Takes the sound table, so sounds.json has to be loaded first.
  a.racers = RacerTuning::Load(dir / "racers.json", a.sounds);
  a.difficulty = std::make_shared<const DifficultyTuning>(DifficultyTuning::Load(dir / "difficulty.json"));
  const rk::DataFile looks = rk::DataFile::Load(dir / "kartlooks.json");
  a.kartLooks = KartLooksTuning::FromData(looks.root());
  looks.RefuseUnread();
  const rk::DataFile lighting = rk::DataFile::Load(dir / "lighting.json");
  a.lighting.sunColor = rk::Gradient::FromData(lighting.root().Child("sunColor"));
  a.lighting.webScenePixels = lighting.root().Int("webScenePixels", 0, 100000000);
  lighting.RefuseUnread();
  a.presentation = PresentationTuning::Load(dir);
  const rk::DataFile haptics = rk::DataFile::Load(dir / "haptics.json");
  a.haptics = rk::HapticPatterns::FromData(haptics.root().Child("patterns"));
  haptics.RefuseUnread();
  Storage() = std::move(a);
}

GameAssets& GameAssets::Get() {
  // Ends the process instead of throwing, as a call this early is a programming error.
  if (!Storage()) {
    std::fputs("ramkart: game data used before it was loaded\n", stderr);
    std::abort();
  }
  return *Storage();
}

bool GameAssets::Loaded() { return Storage().has_value(); }

}  // namespace game
