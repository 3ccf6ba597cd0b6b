// The data-file reader with each loader behind it. The first byte picks the file of a copy of
// the assets that the rest of the input replaces; that file is then loaded through the entry
// point the game uses for it. A bad file must end in rk::DataError, nothing else.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "engine/core/Data.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/ui/AdOverlay.h"
#include "fuzz/FuzzSupport.h"
#include "game/app/GameAssets.h"
#include "game/race/LevelData.h"
#include "game/track/TrackObjectData.h"
#include "game/audio/AudioManager.h"

namespace fs = std::filesystem;

namespace {

/// The replaceable files, in selector order; scripts/fuzz builds the seeds in the same order.
constexpr const char* kFiles[] = {
    "game.json", "upgrades.json", "lighting.json", "levels/levelsets.json", "levels/meadow.json",
    "landingpads/ladder.json", "physics.json", "ui/ads.json", "sounds.json", "racers.json", "objects.json",
    "roster.json", "autoplay.json", "ui/pregame.json", "ui/hud.json", "ui/results.json",
    "ui/tutorials.json", "ui/unlock.json", "presentation.json", "names.txt",
};
constexpr std::size_t kFileCount = sizeof kFiles / sizeof kFiles[0];

const fs::path& Assets() {
  static const fs::path dir = [] {
    const fs::path d = fuzz::ScratchDir() / "assets";
    fs::copy(RAMKART_ASSET_DIR, d, fs::copy_options::recursive);
    return d;
  }();
  return dir;
}

void LoadOne(std::size_t which, const fs::path& file) {
  switch (which) {
    case 0: case 1: case 2: case 3: game::GameAssets::Load(Assets()); break;
    case 4: (void)game::LoadLevelData(file, "meadow"); break;
    case 5: (void)game::ParseLandingPadLayout(rk::DataFile::Load(file).root(), "ladder"); break;
    case 6: (void)rk::PhysicsSettings::Load(file); break;
    case 7: (void)rk::AdOverlaySettings::FromData(rk::DataFile::Load(file).root()); break;
    case 8: (void)std::make_unique<game::AudioManager>(file); break;
    case 9: case 11: case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 19:
      game::GameAssets::Load(Assets());
      break;
    default: (void)game::TrackObjectCatalogue::Load(file); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t which = data[0] % kFileCount;
  const fs::path file = Assets() / kFiles[which];
  const fs::path original = fuzz::ScratchDir() / "original";
  fs::copy_file(file, original, fs::copy_options::overwrite_existing);
  fuzz::WriteFile(file, data + 1, size - 1);
  try {
    LoadOne(which, file);
  } catch (const rk::DataError&) {
    // the one refusal a bad file may cause
  }
  fs::copy_file(original, file, fs::copy_options::overwrite_existing);
  return 0;
}
