#pragma once
// Every authored data file the game reads, loaded and checked once at start-up.
#include <filesystem>
#include <memory>

#include "engine/core/Gradient.h"
#include "engine/sdk/Haptics.h"
#include "game/race/Difficulty.h"
#include "game/app/Autoplay.h"
#include "game/audio/AudioManager.h"
#include "game/presentation/camera/CameraRig.h"
#include "game/presentation/KartLooks.h"
#include "game/race/GameState.h"
#include "game/race/LevelData.h"
#include "game/presentation/PresentationTemplates.h"
#include "game/racers/RacerTuning.h"
#include "game/track/TrackObjectData.h"
#include "game/racers/Cart.h"
#include "game/race/CartManager.h"
#include "game/screens/UserInterfaceController.h"

namespace game {

class UserProgression;

/// Race-wide tuning from assets/game.json.
struct GameTuning {
  RaceRules rules;                         ///< held by the game state
  float tutorialGlidingTimeScale = 0.25f;  ///< time scale while a tutorial is open
  void Visit(rk::FieldVisitor& v) {
    rules.Visit(v);
    v.Optional("tutorialGlidingTimeScale", tutorialGlidingTimeScale, {0.01f, 1.0f});
  }
};

/// Day-to-night colour of the sun, from assets/lighting.json (each level brings its own fog).
struct LightingTuning {
  rk::Gradient sunColor;
  /// In the browser, the most pixels the 3D view draws (rk::RenderSettings::maxScenePixels; 0:
  /// the screen's size); the UI stays at the screen's size. The desktop always draws it whole.
  int webScenePixels = 0;
};

struct GameAssets {
  GameTuning tuning;
  CameraTuning camera;
  KartBodyTuning kartBody;
  RosterTuning roster;
  AutoplayTuning autoplay;
  SoundTable sounds;   ///< assets/sounds.json: every race's sound player and the kart loops
  RacerTuning racers;  ///< the karts' driving, gliding and sound, from racers.json
  std::shared_ptr<const DifficultyTuning> difficulty;  ///< the opponents over the saved level, difficulty.json
  KartLooksTuning kartLooks;
  LightingTuning lighting;
  LevelCatalogue levels;
  TrackObjectCatalogue trackObjects;  ///< assets/objects.json
  PresentationTuning presentation;    ///< crown, name tags, markers and names.txt
  InterfaceScreens screens;           ///< assets/ui/*.json
  rk::HapticPatterns haptics;         ///< the pulses of each kind of haptic, assets/haptics.json
  std::shared_ptr<UserProgression> userProgression;

  /// Loads everything under `dir`; throws rk::DataError naming the file and field on bad data.
  static void Load(const std::filesystem::path& dir);
  /// The loaded assets. Load must have run.
  [[nodiscard]] static GameAssets& Get();
  [[nodiscard]] static bool Loaded();
};

}  // namespace game
